#pragma once

#include "foundation/XFile.h"
#include "foundation/XFileSpec.h"
#include "foundation/XString.h"

#include <cstddef>
#include <memory>

// A file of lines of fields. Writing: a separator between the fields of a line and CR LF at its end;
// fields go out byte for byte, never quoted or escaped, with no byte-order mark. Reading (what the XML
// reader needs): a byte-at-a-time tokenizer with quote pairs over the buffered read of XFile.
//
// A writer may also go through a temporary file next to the target (OpenTemporary): the target is
// replaced only by Commit, so a failed or abandoned write leaves the previous file as it was.
class XTextFile : public XFile
{
public:
    // quoteOpeners and quoteClosers pair up by position; special bytes open a quote only at the very
    // start of a token. A separator of 0 becomes the first terminator that a read meets.
    explicit XTextFile(char separator = '\t', const XString& quoteOpeners = XString(),
                       const XString& quoteClosers = XString(), const XString& special = XString());
    // Discards an uncommitted temporary file.
    ~XTextFile();

    // XFile::Open; a temporary file still open is discarded first, and the next field starts a line.
    void Open(const XFileSpec& spec, int mode, bool buffered = false);

    // Writing.

    // The separator unless at the start of a line, then the bytes as they stand: a field holding the
    // separator, CR or LF is written unchanged.
    void WriteField(const XString& text) { WriteField(text.CStr(), text.Length()); }
    void WriteField(const char* bytes, std::size_t count);
    // As WriteField, with every TAB, CR and LF of the value written as a blank, so that a value can
    // neither add a column nor break its line.
    void WriteCleanField(const XString& text) { WriteCleanField(text.CStr(), text.Length()); }
    void WriteCleanField(const char* bytes, std::size_t count);
    // CR LF; the next field starts a line.
    void EndLine();
    bool AtLineStart() const noexcept { return m_lineStart; }

    // Creates a new temporary file in the target's folder for writing: exclusively, never through a
    // symbolic link, under a hidden name made of the target's name and random letters (Spec() gives it).
    void OpenTemporary(const XFileSpec& target);
    // Closes the temporary file and moves it onto the target in one step (a link at the target is
    // replaced, not followed). A failed write or rename throws and leaves the target untouched (the
    // temporary file is removed).
    void Commit() { CommitTo(true); }
    // As Commit, for a target that must not exist: anything at its name stays, and the commit throws.
    void CommitNew() { CommitTo(false); }
    // Closes and removes the temporary file; the target is untouched. Never throws.
    void Discard() noexcept;
    bool IsTemporary() const noexcept { return m_pendingTarget != nullptr; }
    // Removes the temporary files that writes killed before their commit left directly in the folder;
    // returns their count. Failures are passed over.
    static int RemoveTemporaries(const XFileSpec& folder) noexcept;

    // Reading.

    // Line 0, then XFile::Open with mode read, buffered (a missing file is created empty).
    void OpenRead(const XFileSpec& spec);
    int Line() const noexcept { return m_line; }
    char Separator() const noexcept { return m_separator; }

    // Skips blanks (0x20 only); returns their count.
    int SkipSpaces();
    // Skips up to the next CR or LF, then the line breaks; returns the bytes skipped before the break.
    int SkipLine();
    // Skips CR LF pairs, lone CRs and lone LFs, one line each; returns their count.
    int SkipLineBreaks();
    // Whether c opens a quote (and, unless specialAllowed, is not a special byte); gives the pair.
    bool MatchQuote(char c, bool specialAllowed, char& opener, char& closer) const noexcept;
    // Whether the next byte is c; the position does not move. False at the end of the file.
    bool PeekIs(char c);
    // Reads the next token up to one of the terminators (used up), keeping terminators that stand
    // inside a quoted part; CR and LF end a token and stay unread. Control bytes are dropped, every
    // other byte (0x80-0xFF included) is kept. False at the end of the file, and when a line break
    // comes first (the empty token); otherwise true. last receives the last byte read.
    bool ReadToken(const char* terminators, XString& token, char& last);
    // Whether the last token ended inside a quoted part (at a line break or the end of the file).
    bool TokenQuoteOpen() const noexcept { return m_quoteOpen; }

private:
    void CommitTo(bool replace);
    bool AtEnd() const noexcept { return Position() >= Size(); }
    bool ReadByte(char& c);

    char m_separator;
    XString m_quoteOpeners;
    XString m_quoteClosers;
    XString m_special;
    int m_line = 1;
    bool m_lineStart = true;
    bool m_quoteOpen = false;
    // The file that Commit replaces; null unless writing through a temporary file.
    std::unique_ptr<XFileSpec> m_pendingTarget;
};
