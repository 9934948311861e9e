/*
 * Reads an open file line by line at positions the caller keeps, searches those lines for tokens
 * and takes numbers out of a line. Each line read seeks first and reports where the next line
 * starts, so nothing depends on where the stream was left between calls. The token search is a
 * loop over that line reader. The FILE is borrowed: the caller must keep it open and close it.
 */
#include "IM_FileToken.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

IM_FileToken::IM_FileToken(FILE* file)
    : m_file(file)
{
    if (!m_file)
        return;
    std::rewind(m_file);
    char buffer[4096];
    bool newline = false;
    size_t got = 0;
    while (!newline && (got = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
        newline = std::memchr(buffer, '\n', got) != nullptr;
    if (!newline)
        m_endOfLine = '\r';
    std::rewind(m_file);
}

bool IM_FileToken::GetLine(const long long* from, std::string& line, long long* next)
{
    line.clear();
    if (!m_file || !from || *from < 0 || fseeko(m_file, off_t(*from), SEEK_SET) != 0)
        return false;
    long long position = *from;
    int c = 0;
    while (line.size() < kLineBuffer - 1 && (c = std::getc(m_file)) != EOF) {
        ++position;
        line.push_back(char(c));
        if (c == '\n')
            break;
        if (c == '\r') {
            // The byte after a "\r" is read only to look for "\n". Any other byte is left out of
            // `position`, so the next line still begins with it.
            const int after = std::getc(m_file);
            if (after == '\n') {
                line.push_back('\n');
                ++position;
            }
            break;
        }
    }
    // Tested before the NUL cut, so a line that starts with a NUL comes back empty but true, and a
    // search goes on past it.
    if (line.empty())
        return false;
    if (next)
        *next = position;
    const size_t nul = line.find('\0');
    if (nul != std::string::npos)
        line.resize(nul);
    return true;
}

bool IM_FileToken::GetTokenPosition(const std::string& token, long long* found, const long long* from)
{
    long long position = from ? *from : 0;
    std::string line;
    long long next = position;
    while (GetLine(&position, line, &next)) {
        const size_t at = line.find(token);
        if (at != std::string::npos) {
            if (found)
                *found = position + (long long)at;
            return true;
        }
        position = next;
    }
    return false;
}

bool IM_FileToken::GetFloatFromString(const std::string& text, unsigned count, float* out, char open, char close)
{
    unsigned read = 0;
    size_t i = 0;
    const size_t n = text.size();
    while (read < count && i < n) {
        const char c = text[i];
        // With '(' and ')', "Illustrator(TM2) 7.0" skips the group and yields 7.0; an opener
        // without its closer ends the reading.
        if (c == open) {
            const size_t end = text.find(close, i + 1);
            if (end == std::string::npos)
                break;
            i = end + 1;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        size_t start = i;
        if (start > 0 && text[start - 1] == '-')
            --start;
        size_t end = i;
        while (end < n
            && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == 'e'
                || text[end] == 'E' || text[end] == '+' || text[end] == '-'))
            ++end;
        size_t last = end;
        while (last > i && (text[last - 1] == '+' || text[last - 1] == '-'))
            --last;
        // Independent of the program's locale, which may use decimal commas.
        float value = 0.0f;
        const auto parsed = std::from_chars(text.data() + start, text.data() + last, value);
        // A number outside the range of float becomes infinity, which a caller can catch with a
        // finite check.
        if (parsed.ec != std::errc())
            value = parsed.ec == std::errc::result_out_of_range ? HUGE_VALF : 0.0f;
        if (out)
            out[read] = value;
        ++read;
        i = end;
    }
    return read == count;
}
