// Counts allocations and lock calls that code in the loaded plug-in binaries makes on one thread
// while armed. The test binary replaces the global allocation and locking functions; a call counts
// when its caller lies in a module whose path names the plug-in.
#pragma once

namespace audiothread
{
// Finds the loaded modules whose file path contains the text; call after loading the plug-in.
void watchModulesNamed (const char* text);

struct Counts
{
    int allocations = 0, locks = 0;
};

// Counts on the calling thread while it lives.
class Armed
{
public:
    Armed();
    ~Armed();
    Counts counts() const;
};
} // namespace audiothread
