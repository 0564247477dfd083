#pragma once

#include "foundation/XString.h"
#include "foundation/XVector.h"

class XFile;

// Destroys every record of the vector and empties it; a null vector is ignored. The export records own
// nothing outside themselves, so this is all their lists need.
template <class T> void DeleteExportRecords(XVector<T>* records)
{
    if (records)
        records->DeleteAll();
}

// An XVector that destroys its records when it goes: the lists of the writer own what they hold.
template <class T> class ExportRecordList : public XVector<T>
{
public:
    using XVector<T>::XVector;
    ~ExportRecordList() override { this->DeleteAll(); }
};

// One column name of an exported table, as the header file and the update sections list it.
class OrmelExpHeaderField
{
public:
    explicit OrmelExpHeaderField(const XString& name) : m_name(name) {}
    virtual ~OrmelExpHeaderField() = default;

    const XString& GetName() const noexcept { return m_name; }

private:
    XString m_name;
};

// One table of the export: its title, its file name and the names of its columns in column order.
// The writers append raw bytes at the file's position.
class OrmelExpHeader
{
public:
    OrmelExpHeader(const XString& title, const XString& fileName, int safeInclude = 0);
    virtual ~OrmelExpHeader() = default;
    OrmelExpHeader(const OrmelExpHeader&) = delete;
    OrmelExpHeader& operator=(const OrmelExpHeader&) = delete;

    void AddField(const XString& name);

    // "// " + title, CR LF, the field names joined by TAB, CR LF (an empty line when there are none).
    void WriteHeaderLine(XFile& file) const;
    // "#include " + the quoted file name + CR LF.
    void WriteInclude(XFile& file) const;
    // "#safeinclude " + the quoted file name + CR LF.
    void WriteSafeInclude(XFile& file) const;
    // "*" CR LF CR LF: the end of a section.
    void WriteFooter(XFile& file) const;
    // The header line, the include line and the footer; nothing for a header without field names.
    void WriteBlock(XFile& file) const;

    const XString& GetTitle() const noexcept { return m_title; }
    const XString& GetFileName() const noexcept { return m_fileName; }
    int GetSafeInclude() const noexcept { return m_safeInclude; }
    const XVector<OrmelExpHeaderField>& GetFields() const noexcept { return m_fields; }

private:
    ExportRecordList<OrmelExpHeaderField> m_fields{1};
    XString m_title;
    XString m_fileName;
    int m_safeInclude;
};
