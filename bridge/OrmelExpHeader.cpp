/*
 * Writes the sections of the export header file: each table's comment line with its title and
 * TAB-joined field names, its include directive and the end marker. WriteBlock chains these three
 * and skips a table without field names.
 */
#include "bridge/OrmelExpHeader.h"

#include "foundation/XFile.h"

#include <memory>

namespace
{

void WriteDirective(XFile& file, const char* directive, const XString& fileName)
{
    file.Write(directive);
    file.Write("\"");
    file.Write(fileName);
    file.Write("\"\r\n");
}

} // namespace

OrmelExpHeader::OrmelExpHeader(const XString& title, const XString& fileName, int safeInclude)
    : m_title(title), m_fileName(fileName), m_safeInclude(safeInclude)
{
}

void OrmelExpHeader::AddField(const XString& name)
{
    // The list takes ownership on Append; the field is released only afterwards, so it is
    // destroyed if Append throws.
    auto field = std::make_unique<OrmelExpHeaderField>(name);
    m_fields.Append(field.get());
    field.release();
}

void OrmelExpHeader::WriteHeaderLine(XFile& file) const
{
    file.Write("// ");
    file.Write(m_title);
    file.Write("\r\n");
    // The TAB goes before every name but the first: three names give a TAB b TAB c, with no
    // trailing TAB.
    bool first = true;
    for (const OrmelExpHeaderField* field : m_fields)
    {
        if (!first)
            file.Write("\t");
        file.Write(field->GetName());
        first = false;
    }
    file.Write("\r\n");
}

void OrmelExpHeader::WriteInclude(XFile& file) const
{
    WriteDirective(file, "#include ", m_fileName);
}

void OrmelExpHeader::WriteSafeInclude(XFile& file) const
{
    WriteDirective(file, "#safeinclude ", m_fileName);
}

void OrmelExpHeader::WriteFooter(XFile& file) const
{
    file.Write("*\r\n\r\n");
}

void OrmelExpHeader::WriteBlock(XFile& file) const
{
    if (m_fields.IsEmpty())
        return;
    WriteHeaderLine(file);
    // Any nonzero safeInclude chooses #safeinclude over #include.
    if (m_safeInclude != 0)
        WriteSafeInclude(file);
    else
        WriteInclude(file);
    WriteFooter(file);
}
