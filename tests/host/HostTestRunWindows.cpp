// hosttest::run on Windows: CreateProcess with the arguments quoted as the C runtime splits
// them, the streams redirected to files, stdin from NUL.
#include "HostTestSupport.h"

#include <atomic>
#include <windows.h>

namespace hosttest
{
namespace
{
// The quoting that CommandLineToArgvW and the C runtime undo: backslashes are literal except
// before a quote, where they are doubled.
std::wstring quote (const std::wstring& arg)
{
    // Text with nothing to split on goes through untouched, so a backslash path without spaces
    // stays as it is. An empty argument must still be quoted, or it would vanish from the command
    // line.
    if (! arg.empty() && arg.find_first_of (L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring q = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }
        // A run of backslashes is written only once the next character is known. One backslash
        // before a quote becomes 1 * 2 + 1 = 3, the last escaping the quote; before another
        // character the run keeps its length.
        q.append (c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    // A trailing run now stands before the closing quote, so it is doubled to keep it from
    // escaping that quote.
    q.append (backslashes * 2, L'\\');
    return q + L"\"";
}

std::wstring wide (const std::string& s) { return juce::String::fromUTF8 (s.c_str()).toWideCharPointer(); }

// The TRUE marks the handle inheritable, and the child receives it because run also asks
// CreateProcessW for inheritance. Failure gives INVALID_HANDLE_VALUE, which run skips when
// closing.
HANDLE inheritable (const wchar_t* path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES sa { sizeof (sa), nullptr, TRUE };
    return CreateFileW (path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The current environment with NAME=VALUE assignments on top, as CreateProcessW takes it.
std::wstring environmentWith (const std::vector<std::string>& extra)
{
    // Keys compare without regard to case by default, as Windows treats names, so an extra PATH
    // replaces an inherited Path.
    juce::StringPairArray vars;
    if (auto* block = GetEnvironmentStringsW())
    {
        for (auto* p = block; *p != 0; p += wcslen (p) + 1)
        {
            const juce::String entry (p);
            if (entry.indexOfChar (1, L'=') > 0)
                vars.set (entry.upToFirstOccurrenceOf ("=", false, false), entry.fromFirstOccurrenceOf ("=", false, false));
        }
        FreeEnvironmentStringsW (block);
    }
    for (const auto& e : extra)
    {
        const juce::String entry (e);
        vars.set (entry.upToFirstOccurrenceOf ("=", false, false), entry.fromFirstOccurrenceOf ("=", false, false));
    }
    // Each entry carries its own null, and one more ends the block.
    std::wstring result;
    for (int i = 0; i < vars.size(); ++i)
        result += std::wstring ((vars.getAllKeys()[i] + "=" + vars.getAllValues()[i]).toWideCharPointer()) + L'\0';
    return result + L'\0';
}
} // namespace

CommandResult run (const std::vector<std::string>& command, const std::vector<std::string>& env)
{
    static std::atomic<int> counter { 0 };
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto stem = "tessock-host-test-" + juce::String ((juce::int64) GetCurrentProcessId()) + "-" + juce::String (++counter);
    const auto outFile = folder.getChildFile (stem + ".out");
    const auto errFile = folder.getChildFile (stem + ".err");

    std::wstring line;
    for (const auto& c : command)
        line += (line.empty() ? L"" : L" ") + quote (wide (c));

    STARTUPINFOW si {};
    si.cb = sizeof (si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inheritable (L"NUL", GENERIC_READ, OPEN_EXISTING);
    si.hStdOutput = inheritable (outFile.getFullPathName().toWideCharPointer(), GENERIC_WRITE, CREATE_ALWAYS);
    si.hStdError = inheritable (errFile.getFullPathName().toWideCharPointer(), GENERIC_WRITE, CREATE_ALWAYS);

    auto environment = environmentWith (env);
    PROCESS_INFORMATION pi {};
    CommandResult r;
    // The line goes in through data() because CreateProcessW may write into it. With no extras, a
    // null environment lets the child inherit this process's own. If the call fails, exitCode
    // stays -1.
    if (CreateProcessW (nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                        env.empty() ? nullptr : environment.data(), nullptr, &si, &pi))
    {
        WaitForSingleObject (pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess (pi.hProcess, &code);
        r.exitCode = (int) code;
        CloseHandle (pi.hThread);
        CloseHandle (pi.hProcess);
    }
    // These handles were opened without delete sharing, so they must be closed before deleteFile
    // below can remove the files.
    for (HANDLE h : { si.hStdInput, si.hStdOutput, si.hStdError })
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle (h);

    r.out = outFile.loadFileAsString().toStdString();
    r.err = errFile.loadFileAsString().toStdString();
    outFile.deleteFile();
    errFile.deleteFile();
    return r;
}
} // namespace hosttest
