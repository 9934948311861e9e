#pragma once

#include <cstdio>
#include <string>

// Random-access reading of text lines from an open file, as the Illustrator
// reader searches its setup part. Lines end with "\n", "\r\n" or "\r"; a
// line of kLineBuffer bytes or more comes in pieces of kLineBuffer - 1.
class IM_FileToken
{
public:
    static constexpr size_t kLineBuffer = 512;

    // Looks through the file for a "\n": a file without any ends its lines
    // with "\r" (see GetEndOfLine). The file is rewound.
    explicit IM_FileToken(FILE* file);
    virtual ~IM_FileToken() = default;
    IM_FileToken(const IM_FileToken&) = delete;
    IM_FileToken& operator=(const IM_FileToken&) = delete;

    // '\n', or '\r' for a file without any "\n".
    char GetEndOfLine() const { return m_endOfLine; }

    // The line from `from` on, with its line end, cut at its first NUL;
    // `next` is where the next line starts. False at the end of the file
    // or on a read error.
    bool GetLine(const long long* from, std::string& line, long long* next);
    // The position of the first line, from `from` on, that holds the token:
    // `found` is the position of the token's first byte. False when no line
    // holds it.
    bool GetTokenPosition(const std::string& token, long long* found, const long long* from);
    // Reads up to `count` numbers of the text into `out`, skipping what lies
    // between `open` and `close`; whether `count` were read.
    static bool GetFloatFromString(const std::string& text, unsigned count, float* out, char open, char close);

private:
    FILE* m_file;
    char m_endOfLine = '\n';
};
