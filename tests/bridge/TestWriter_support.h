#pragma once

#include "bridge/QDEWriter.h"
#include "framework/LogManager.h"
#include "framework/OrmelMessageWriter.h"

#include <functional>
#include <memory>
#include <string>

// The writer as the data-access classes see it, with a data source text, a chosen today and a chosen
// extraction. Its log lines (console form, clock fixed at 12:00:00) and host lines go to one captured
// standard output, in the order sent; error lines to a captured standard error.
class TestWriter : public QDEWriter
{
public:
    TestWriter();
    ~TestWriter() override;

    XString GetDataPath() override { return dataPath; }
    // Runs extract when set; true otherwise.
    bool Extract(ParamMap params, ExtractMode mode) override;

    // The engine's progress counts.
    void SetEngineCounts();
    // Points the run's parameter values at params, as Execute does for its length.
    void UseParams(const ParamMap& params) { m_params = &params; }
    const ParamMap* Params() const { return m_params; }

    const std::string& Out() const { return m_out.data(); }
    const std::string& Err() const { return m_err.data(); }
    void ClearOutput()
    {
        m_out.clear();
        m_err.clear();
    }

    XString dataPath = "Source";
    XDate today;
    std::function<bool(TestWriter&, const ParamMap&, ExtractMode)> extract;

    using QDEWriter::ParamValue;

    using QDEWriter::m_configElements;
    using QDEWriter::m_creator;
    using QDEWriter::m_globalFolder;
    using QDEWriter::m_overlapDays;
    using QDEWriter::m_qdeFolder;
    using QDEWriter::m_schoolNumber;
    using QDEWriter::m_schoolYear;
    using QDEWriter::m_updateDate;
    using QDEWriter::m_updateDateTime;

protected:
    XDate Today() const override { return today.IsEmpty() ? QDEWriter::Today() : today; }

private:
    BufferChannel m_out;
    BufferChannel m_err;
    OrmelMessageWriter m_writer;
    LogManager m_logger;
};

// The console line of a log message as the captured output shows it.
std::string LogLine(const std::string& levelName, const std::string& method, const std::string& message);

// A date from year, month and day.
XDate Ymd(int year, int month, int day);
