// Output files checked to the last byte, and their temporary names removed on signals.
#include "tools/render/SafeOutputFile.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

namespace
{
// Paths the signal handler may read: fixed storage, published by an atomic flag.
constexpr int maximumTemporaryFiles = 8;
constexpr size_t maximumPathBytes = 4096;
char temporaryPaths[maximumTemporaryFiles][maximumPathBytes];
std::atomic<bool> temporaryPathInUse[maximumTemporaryFiles];

int registerTemporaryFile (const juce::File& f)
{
    const auto path = f.getFullPathName().toStdString();

    if (path.size() >= maximumPathBytes)
        return -1;

    for (int i = 0; i < maximumTemporaryFiles; ++i)
    {
        if (! temporaryPathInUse[i].load())
        {
            std::memcpy (temporaryPaths[i], path.c_str(), path.size() + 1);
            temporaryPathInUse[i].store (true);
            return i;
        }
    }

    return -1;
}

void unregisterTemporaryFile (int slot)
{
    if (slot >= 0)
        temporaryPathInUse[slot].store (false);
}

void removeRegisteredFiles()
{
    for (int i = 0; i < maximumTemporaryFiles; ++i)
    {
        if (temporaryPathInUse[i].load())
        {
#if JUCE_WINDOWS
            std::remove (temporaryPaths[i]);
#else
            ::unlink (temporaryPaths[i]);
#endif
        }
    }
}

// Stays installed while it runs: a handler reset to the default on entry lets a second signal
// (a supervisor signals the process and then its whole group) end the process before the
// files are gone. Removing is idempotent, so a signal handled again, or at the same time on
// another thread, removes them as well; only then is the default restored and the signal
// raised again, blocked until this returns, so the process ends of it as usual.
extern "C" void removeTemporaryFilesAndDie (int signalNumber)
{
#if JUCE_WINDOWS
    std::signal (signalNumber, removeTemporaryFilesAndDie); // the C runtime reset it on entry
    removeRegisteredFiles();
    std::signal (signalNumber, SIG_DFL);
#else
    removeRegisteredFiles();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset (&fallback.sa_mask);
    sigaction (signalNumber, &fallback, nullptr);
#endif
    std::raise (signalNumber);
}
} // namespace

void SafeOutputFile::removeTemporaryFilesOnSignals()
{
#if JUCE_WINDOWS
    for (int s : { SIGINT, SIGTERM })
        std::signal (s, removeTemporaryFilesAndDie);
#else
    struct sigaction action {};
    action.sa_handler = removeTemporaryFilesAndDie;
    sigemptyset (&action.sa_mask);

    // All three are held back while the handler runs on this thread.
    for (int s : { SIGINT, SIGTERM, SIGHUP })
        sigaddset (&action.sa_mask, s);

    for (int s : { SIGINT, SIGTERM, SIGHUP })
        sigaction (s, &action, nullptr);
#endif
}

// Forwards to the file and remembers whether anything failed and how far the data reaches.
class SafeOutputFile::CheckedStream final : public juce::OutputStream
{
public:
    explicit CheckedStream (SafeOutputFile& o) : owner (o) {}

    void flush() override
    {
        owner.file->flush();
        note (owner.file->getStatus().wasOk());
    }

    bool setPosition (juce::int64 position) override { return note (owner.file->setPosition (position)); }
    juce::int64 getPosition() override { return owner.file->getPosition(); }

    bool write (const void* data, size_t size) override
    {
        const auto ok = note (owner.file->write (data, size));
        owner.bytesWritten = std::max (owner.bytesWritten, owner.file->getPosition());
        return ok;
    }

private:
    bool note (bool ok)
    {
        owner.writeFailed = owner.writeFailed || ! ok;
        return ok;
    }

    SafeOutputFile& owner;
};

SafeOutputFile::SafeOutputFile (const juce::File& t) : target (t), temporary (t) {}

SafeOutputFile::~SafeOutputFile()
{
    file.reset();

    if (! committed)
        temporary.getFile().deleteFile();

    unregisterTemporaryFile (signalSlot);
}

std::string SafeOutputFile::failure (const juce::String& why) const
{
    return "cannot write '" + target.getFullPathName().toStdString() + "': " + why.toStdString();
}

std::optional<std::string> SafeOutputFile::open()
{
    if (! target.getParentDirectory().isDirectory())
        return failure ("no such directory");

    if (target.isDirectory())
        return failure ("it is a directory");

    signalSlot = registerTemporaryFile (temporary.getFile());
    file = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (! file->openedOk())
    {
        const auto why = file->getStatus().getErrorMessage();
        file.reset();
        return failure (why.isNotEmpty() ? why : juce::String ("cannot create a file there"));
    }

    return std::nullopt;
}

std::unique_ptr<juce::OutputStream> SafeOutputFile::createStream()
{
    return std::make_unique<CheckedStream> (*this);
}

std::optional<std::string> SafeOutputFile::finish()
{
    if (file == nullptr)
        return failure ("not open");

    file->flush();
    writeFailed = writeFailed || file->getStatus().failed();
    const auto why = file->getStatus().getErrorMessage();
    file.reset();

    if (writeFailed)
        return failure (why.isNotEmpty() ? why : juce::String ("disk full or write error"));

    // What the file system holds must be what was written, to the byte.
    if (const auto size = temporary.getFile().getSize(); size != bytesWritten)
        return failure ("disk full or write error: the file holds " + juce::String (size) + " of "
                        + juce::String (bytesWritten) + " bytes");

    finished = true;
    return std::nullopt;
}

std::optional<std::string> SafeOutputFile::moveIntoPlace()
{
    if (! finished || ! temporary.overwriteTargetFileWithTemporary())
        return failure ("cannot move the finished file into place");

    committed = true;
    return std::nullopt;
}

std::optional<std::string> SafeOutputFile::commit()
{
    if (auto error = finish())
        return error;

    return moveIntoPlace();
}

std::optional<std::string> SafeOutputFile::writeAndFinish (const void* data, size_t size)
{
    createStream()->write (data, size);
    return finish();
}

std::optional<std::string> SafeOutputFile::writeWhole (const juce::File& target, const void* data, size_t size)
{
    SafeOutputFile out (target);

    if (auto error = out.open())
        return error;

    if (auto error = out.writeAndFinish (data, size))
        return error;

    return out.moveIntoPlace();
}
