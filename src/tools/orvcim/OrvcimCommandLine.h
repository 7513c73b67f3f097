#pragma once

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace cim {
class CIMClient;
class CIMObjectPath;
} // namespace cim

namespace orvcim {

class CIMTextPrinter;
class WbemUrl;

// The orvcim program: a small CIM-XML client for diagnostics and benchmarks.
//
//   orvcim [--timeout MS] ei|ein  URL [--pl P1,P2]         enumerate instances (names; one
//                                                          path a line, as for ain)
//   orvcim gi  URL [--pl P1,P2]                            get one instance
//   orvcim ai|ain URL [-ac C] [-rc C] [-arc ROLE] [-arr ROLE]  associators (names)
//   orvcim ci  URL [NAME=VALUE ...]                        create an instance
//   orvcim mi  URL NAME=VALUE ...                          modify the given properties
//   orvcim di  URL                                         delete an instance
//   orvcim cm  URL METHOD [NAME=VALUE ...]                 invoke a method
//   orvcim listen --from ADDRESS... [--port N] [--count K] print indications from those arrays
//
// URL: http://user:password@host:port/namespace:Class[.Key="value",...] (see WbemUrl);
// NAME=VALUE: see ValueArgument. --timeout may come before or after the subcommand. Results
// go to the output stream, one block per object; a failure (also a method's return value
// other than 0 or 4096, job started) is one line on the error stream and exit status 1 (2
// for a bad command line). With MWTRACE_OUTPUT_FILE set, the operation is traced.
class OrvcimCommandLine {
public:
    OrvcimCommandLine(std::ostream& out, std::ostream& err);

    // args without the program name.
    int run(std::vector<std::string> args);

    // Ends a running "listen" (from a signal handler: only sets an atomic flag).
    static void requestStop();

private:
    struct Options;

    int execute(const Options& options);
    // The exit status: 1 when a method's return value tells of a failure.
    int runOperation(const Options& options);
    void runListen(const Options& options);
    void connect(cim::CIMClient& client, const WbemUrl& url, const Options& options);

    std::ostream& m_out;
    std::ostream& m_err;
    static std::atomic<bool> s_stopRequested;
};

} // namespace orvcim
