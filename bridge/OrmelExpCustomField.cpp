/*
 * Writes the custom-field declarations of the export header file and keeps them in a list with at
 * most one record per key. Add looks the key up in a sorted vector of key copies before appending,
 * so a repeated key changes nothing. WriteLine strips quotation marks from each text before
 * quoting it.
 */
#include "bridge/OrmelExpCustomField.h"

#include "bridge/OrmelExpHeader.h"
#include "foundation/XFile.h"

#include <memory>

namespace
{

// The text with every quotation mark left out.
void WriteUnquoted(XFile& file, const XString& text)
{
    const char* bytes = text.CStr();
    // The text is written as the runs between quotation marks, each mark skipped: a"b"c gives the
    // writes a, b and c. The last write is the tail after the final mark; an empty text writes
    // zero bytes.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.Length(); ++i)
    {
        if (bytes[i] == '"')
        {
            file.WriteBytes(bytes + runStart, i - runStart);
            runStart = i + 1;
        }
    }
    file.WriteBytes(bytes + runStart, text.Length() - runStart);
}

} // namespace

OrmelExpCustomField::OrmelExpCustomField(const XString& key, const XString& title, const XString& type,
                                         const XString& format, int flag)
    : m_key(key), m_title(title), m_type(type), m_format(format), m_flag(flag)
{
}

void OrmelExpCustomField::WriteLine(XFile& file, bool commented) const
{
    if (commented)
        file.Write("//");
    WriteUnquoted(file, m_type);
    file.Write(" \"");
    WriteUnquoted(file, m_key);
    file.Write("\" \"");
    WriteUnquoted(file, m_title);
    file.Write("\" \"");
    WriteUnquoted(file, m_format);
    file.Write("\"\r\n");
}

OrmelExpCustomFieldList::OrmelExpCustomFieldList() : XVector<OrmelExpCustomField>(20) {}

OrmelExpCustomFieldList::~OrmelExpCustomFieldList()
{
    DeleteExportRecords<OrmelExpCustomField>(this);
    m_keys.DeleteAll();
}

OrmelExpCustomField* OrmelExpCustomFieldList::Add(const XString& key, const XString& title,
                                                  const XString& type, const XString& format, int flag)
{
    if (m_keys.Search(&key))
        return nullptr;
    // Both copies are made before either list changes, so a failed allocation leaves the list as
    // it was.
    auto keyCopy = std::make_unique<XString>(key);
    auto field = std::make_unique<OrmelExpCustomField>(key, title, type, format, flag);
    Append(field.get());
    // When the key copy cannot be added, the field is taken back out of the vector and both
    // unique_ptrs destroy their objects, so the record vector and the key vector stay in step.
    try
    {
        m_keys.Add(keyCopy.get());
    }
    catch (...)
    {
        RemoveAt(Count() - 1);
        throw;
    }
    // Ownership passes to the two lists only after both appends succeeded.
    keyCopy.release();
    return field.release();
}

void OrmelExpCustomFieldList::WriteLines(XFile& file) const
{
    for (const OrmelExpCustomField* field : *this)
        field->WriteLine(file, false);
}
