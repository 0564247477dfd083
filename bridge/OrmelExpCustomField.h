#pragma once

#include "foundation/XString.h"
#include "foundation/XVector.h"

class XFile;

// One custom-field declaration of the export header file, for example
// #custombasicfield "Birthplace" "Birth Place" "noformat".
class OrmelExpCustomField
{
public:
    OrmelExpCustomField(const XString& key, const XString& title, const XString& type, const XString& format,
                        int flag);
    virtual ~OrmelExpCustomField() = default;

    // [ "//" ] type "key" "title" "format" CR LF, with every quotation mark inside the four texts removed
    // (nothing else is escaped), so a text can never close its quotes early.
    void WriteLine(XFile& file, bool commented) const;

    const XString& GetKey() const noexcept { return m_key; }
    const XString& GetTitle() const noexcept { return m_title; }
    const XString& GetType() const noexcept { return m_type; }
    const XString& GetFormat() const noexcept { return m_format; }
    int GetFlag() const noexcept { return m_flag; }

private:
    XString m_key;
    XString m_title;
    XString m_type;
    XString m_format;
    int m_flag;
};

// The custom fields of an export in the order they were declared, at most one per key: the first
// declaration of a key wins. Keys compare byte by byte, letter case counting. Owns its records.
class OrmelExpCustomFieldList : public XVector<OrmelExpCustomField>
{
public:
    OrmelExpCustomFieldList();
    ~OrmelExpCustomFieldList() override;
    OrmelExpCustomFieldList(const OrmelExpCustomFieldList&) = delete;
    OrmelExpCustomFieldList& operator=(const OrmelExpCustomFieldList&) = delete;

    // The new record, or null (and no change) when the key is already declared.
    OrmelExpCustomField* Add(const XString& key, const XString& title, const XString& type,
                             const XString& format, int flag);
    // Every record's line, uncommented, in declaration order.
    void WriteLines(XFile& file) const;

private:
    // Copies of the keys, sorted by XString::SortCompare; owned.
    XVector<XString> m_keys{20, &XString::SortCompare};
};
