#pragma once

#include <sstream>
#include <string>

namespace LipSync {

// The model streams built into the program, generated at build time from
// the committed files of data/.
struct LipSyncData
{
    static const std::string& fileRecList();
    static const std::string& fileNetwork();
    static const std::string& fileBigram();
    static const std::string& fileA();
    static const std::string& fileB();
    static const std::string& fileC();
    static const std::string& fileD();
    static const std::string& fileE();
    static const std::string& fileF();
    static const std::string& fileG();
    static const std::string& fileX();
};

// Serves the built-in streams by name. It holds no state; tests derive from
// it to serve other streams.
class LipSyncConfigAdaptor
{
public:
    LipSyncConfigAdaptor() { }
    virtual ~LipSyncConfigAdaptor() { }

    // Gives `stream` a copy of the named content; an unknown name leaves it
    // as it was, so that its first read fails.
    virtual void get_stream(const char* name, std::istringstream& stream);
};

} // namespace LipSync
