#pragma once

#include "foundation/XFileSpec.h"
#include "foundation/XString.h"

#include <memory>

class XTextFile;

// A minimal line-oriented XML reader and writer for flat files: one root element, one element per
// line, attributes with double-quoted values, no text content. Attribute values are written with
// & < > " escaped, and the reader turns the five predefined entities back into their characters.
// A malformed or cut-off file never fails: the reader simply finds no (more) tags or attributes.
// Writing goes through a temporary file that replaces the target only at CloseWrite.
class XXmlFile
{
public:
    XXmlFile();
    // Closes; an unfinished write is discarded and the previous file stays.
    ~XXmlFile();
    XXmlFile(const XXmlFile&) = delete;
    XXmlFile& operator=(const XXmlFile&) = delete;

    // Opens for reading (a missing file is created empty, with its folders). An empty root gives true;
    // otherwise whether the first element is the root (its line is then skipped).
    bool OpenRead(const XFileSpec& spec, const XString& root);
    // The name of the next element, passing over declarations, end tags and anything before a "<";
    // false at the end of the file.
    bool ReadTag(XString& name);
    // The next attribute of the current element; false when it has no more (or the value's quote is
    // never closed, as in a cut-off file).
    bool ReadAttribute(XString& name, XString& value);
    // Skips the rest of the current line and its line break.
    void NextLine();
    // Closes the file; an unfinished write is discarded.
    void Close();

    // Starts writing: an optional "<?xml version="1.0"?>" line and a blank line, then the root's start
    // tag with the optional namespace and schema-location attributes, and CR LF.
    void OpenWrite(const XFileSpec& spec, const XString& root, bool declaration = false,
                   const char* nameSpace = nullptr, const char* schemaLocation = nullptr);
    // "<" and the name.
    void StartTag(const XString& name);
    // A blank, the name, "=", and the value in double quotes (escaped).
    void WriteAttribute(const XString& name, const XString& value);
    // "/" when empty, then ">" CR LF.
    void EndStartTag(bool empty);
    // "</", the name, ">" CR LF.
    void EndTag(const XString& name);
    // The root's end tag; then the file replaces the target. A failed write throws and the previous
    // file stays.
    void CloseWrite(const XString& root);

private:
    void WriteEscaped(const XString& value);

    std::unique_ptr<XTextFile> m_file;
};

// Turns &amp; &lt; &gt; &quot; and &apos; into their characters; any other "&" stays as it is.
XString XXmlUnescape(const XString& text);
