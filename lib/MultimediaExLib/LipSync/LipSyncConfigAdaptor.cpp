#include "LipSyncConfigAdaptor.h"

#include "LipSyncStreamWriter.h"

#include <cstring>

namespace LipSync {

namespace {

// The texts keep their terminating NUL, as the streams always had.
std::string WithNul(const char* text)
{
    return std::string(text, std::strlen(text) + 1);
}

// Until trained numbers exist the shape models are the placeholder, built
// once by the stream writer.
const std::string& Shape(char letter)
{
    static const std::string models[8] = {
        LipSyncStreamWriter::WriteShapeModel(MakePlaceholderShapeModel('A')),
        LipSyncStreamWriter::WriteShapeModel(MakePlaceholderShapeModel('B')),
        LipSyncStreamWriter::WriteShapeModel(MakePlaceholderShapeModel('C')),
        LipSyncStreamWriter::WriteShapeModel(MakePlaceholderShapeModel('D')),
        LipSyncStreamWriter::WriteShapeModel(MakePlaceholderShapeModel('E')),
        LipSyncStreamWriter::WriteShapeModel(MakePlaceholderShapeModel('F')),
        LipSyncStreamWriter::WriteShapeModel(MakePlaceholderShapeModel('G')),
        LipSyncStreamWriter::WriteShapeModel(MakePlaceholderShapeModel('X')),
    };
    return models[letter == 'X' ? 7 : letter - 'A'];
}

} // namespace

const std::string& LipSyncData::fileRecList()
{
    static const std::string text = WithNul("A\nB\nC\nD\nE\nF\nG\nX\n");
    return text;
}

const std::string& LipSyncData::fileNetwork()
{
    static const std::string text = WithNul("$vsm = A | B | C | D | E | F | G | X;\n(<$vsm>)\n");
    return text;
}

const std::string& LipSyncData::fileBigram()
{
    static const std::string bytes = MakePlaceholderBigram();
    return bytes;
}

const std::string& LipSyncData::fileA()
{
    return Shape('A');
}
const std::string& LipSyncData::fileB()
{
    return Shape('B');
}
const std::string& LipSyncData::fileC()
{
    return Shape('C');
}
const std::string& LipSyncData::fileD()
{
    return Shape('D');
}
const std::string& LipSyncData::fileE()
{
    return Shape('E');
}
const std::string& LipSyncData::fileF()
{
    return Shape('F');
}
const std::string& LipSyncData::fileG()
{
    return Shape('G');
}
const std::string& LipSyncData::fileX()
{
    return Shape('X');
}

void LipSyncConfigAdaptor::get_stream(const char* name, std::istringstream& stream)
{
    static const struct
    {
        const char* name;
        const std::string& (*content)();
    } table[] = {{"reclist", LipSyncData::fileRecList}, {"network", LipSyncData::fileNetwork},
        {"bigram", LipSyncData::fileBigram}, {"A", LipSyncData::fileA}, {"B", LipSyncData::fileB},
        {"C", LipSyncData::fileC}, {"D", LipSyncData::fileD}, {"E", LipSyncData::fileE}, {"F", LipSyncData::fileF},
        {"G", LipSyncData::fileG}, {"X", LipSyncData::fileX}};
    for (const auto& entry : table) {
        if (std::strcmp(entry.name, name) == 0) {
            stream.str(entry.content());
            stream.clear();
            return;
        }
    }
}

} // namespace LipSync
