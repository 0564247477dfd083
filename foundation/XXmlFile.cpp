/*
 * Converts attribute text to and from XML entity form and carries the line-by-line reading and
 * writing of flat XML files over one XTextFile. A read calls OpenRead, then for each element
 * ReadTag, ReadAttribute until it returns false, and NextLine. A write calls OpenWrite, then for
 * each element StartTag, WriteAttribute, and EndStartTag or EndTag, and ends with CloseWrite,
 * which alone commits the temporary file over the target. The entity table is shared by
 * XXmlUnescape (all five entries) and WriteEscaped (all but the apostrophe).
 */
#include "foundation/XXmlFile.h"

#include "foundation/XTextFile.h"

#include <cstring>
#include <string_view>

namespace
{

// One predefined entity: the character and its full escaped form, including the "&" and ";".
struct Entity
{
    char character;
    std::string_view text;
};

constexpr Entity Entities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"},
};

constexpr const char* SchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

} // namespace

XString XXmlUnescape(const XString& text)
{
    const std::string_view in = text.View();
    // No "&" means nothing to replace, so the input is returned as it is, without building a new
    // string.
    if (in.find('&') == std::string_view::npos)
        return text;
    XString out;
    std::size_t i = 0;
    while (i < in.size())
    {
        const std::size_t amp = in.find('&', i);
        if (amp == std::string_view::npos)
        {
            out.Append(in.data() + i, in.size() - i);
            break;
        }
        out.Append(in.data() + i, amp - i);
        i = amp + 1;
        // Stays "&" when no entity matches here, so "&copy;" keeps its "&" and the scan resumes
        // right after it, copying "copy;" as plain text. Example: "a&lt;b" yields "a<b".
        char replacement = '&';
        for (const Entity& entity : Entities)
        {
            // Near the end, substr returns fewer characters than the entity, so the comparison
            // fails instead of reading past the text.
            if (in.substr(amp, entity.text.size()) == entity.text)
            {
                replacement = entity.character;
                i = amp + entity.text.size();
                break;
            }
        }
        out += replacement;
    }
    return out;
}

XXmlFile::XXmlFile() : m_file(std::make_unique<XTextFile>(' ', "\"", "\"", "")) {}

XXmlFile::~XXmlFile() = default;

bool XXmlFile::OpenRead(const XFileSpec& spec, const XString& root)
{
    m_file->OpenRead(spec);
    if (root.IsEmpty())
        return true;
    XString name;
    if (!ReadTag(name))
        return false;
    // The root's line is skipped, so the next ReadTag starts with the first child element.
    NextLine();
    return name == root;
}

bool XXmlFile::ReadTag(XString& name)
{
    XString skipped;
    char last = 0;
    for (;;)
    {
        if (!m_file->ReadToken("<", skipped, last))
        {
            // A line break came before any "<": go on on the next line.
            if (m_file->SkipLineBreaks() == 0)
                return false;
            continue;
        }
        if (last != '<')
            continue; // the line ended without a tag
        // "/" starts an end tag and "?" a declaration; neither holds an element, so the rest of
        // its line is skipped.
        if (m_file->PeekIs('/') || m_file->PeekIs('?'))
        {
            m_file->SkipLine();
            continue;
        }
        // The name stops at a blank, "/" or ">", so "<item a=..." and "<item/>" both give "item".
        return m_file->ReadToken(" />", name, last);
    }
}

bool XXmlFile::ReadAttribute(XString& name, XString& value)
{
    if (m_file->PeekIs('/') || m_file->PeekIs('>'))
        return false;
    char last = 0;
    // The name runs up to "="; a token that ends some other way is not an attribute.
    if (!m_file->ReadToken("=", name, last) || last != '=')
        return false;
    if (!m_file->ReadToken(" />", value, last) || m_file->TokenQuoteOpen())
        return false;
    // Entities are resolved only after the whole value has been read.
    value = XXmlUnescape(value);
    return true;
}

void XXmlFile::NextLine()
{
    m_file->SkipLine();
}

void XXmlFile::Close()
{
    // A temporary file is still open only after OpenWrite without CloseWrite; discarding it leaves
    // the target untouched.
    if (m_file->IsTemporary())
        m_file->Discard();
    else
        m_file->Close();
}

void XXmlFile::OpenWrite(const XFileSpec& spec, const XString& root, bool declaration, const char* nameSpace,
                         const char* schemaLocation)
{
    // The root's start tag is left open after its name so that the optional attributes can follow
    // before ">" closes it.
    m_file->OpenTemporary(spec);
    if (declaration)
        m_file->Write("<?xml version=\"1.0\"?>\r\n\r\n");
    StartTag(root);
    if (nameSpace)
        WriteAttribute("xmlns", nameSpace);
    if (schemaLocation)
    {
        WriteAttribute("xmlns:xsi", SchemaInstanceNamespace);
        WriteAttribute("xsi:schemaLocation", schemaLocation);
    }
    m_file->Write(">\r\n");
}

void XXmlFile::StartTag(const XString& name)
{
    m_file->Write("<");
    m_file->Write(name);
}

void XXmlFile::WriteAttribute(const XString& name, const XString& value)
{
    m_file->Write(" ");
    m_file->Write(name);
    m_file->Write("=\"");
    WriteEscaped(value);
    m_file->Write("\"");
}

void XXmlFile::WriteEscaped(const XString& value)
{
    const char* bytes = value.CStr();
    const std::size_t count = value.Length();
    // Start of the text not yet written; plain runs are written in one call. Example: a"b writes
    // "a", "&quot;", then "b".
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        // The apostrophe needs no escape inside double quotes.
        for (const Entity& entity : Entities)
        {
            if (bytes[i] == entity.character && entity.character != '\'')
            {
                m_file->WriteBytes(bytes + runStart, i - runStart);
                m_file->WriteBytes(entity.text.data(), entity.text.size());
                runStart = i + 1;
                break;
            }
        }
    }
    m_file->WriteBytes(bytes + runStart, count - runStart);
}

void XXmlFile::EndStartTag(bool empty)
{
    m_file->Write(empty ? "/>\r\n" : ">\r\n");
}

void XXmlFile::EndTag(const XString& name)
{
    m_file->Write("</");
    m_file->Write(name);
    m_file->Write(">\r\n");
}

void XXmlFile::CloseWrite(const XString& root)
{
    // On failure the temporary file is thrown away before the exception goes on, so Commit runs
    // only after the end tag was written.
    try
    {
        EndTag(root);
    }
    catch (...)
    {
        m_file->Discard();
        throw;
    }
    m_file->Commit();
}
