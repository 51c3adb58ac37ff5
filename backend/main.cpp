// The development games backend: `snipdrop-backend --data DIR` serves on 127.0.0.1:3000.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "backend/BackendServer.h"

namespace {

const char* kUsage =
    "usage: snipdrop-backend --data DIR [options]\n"
    "  --data DIR        folder of the database (backend.db) and config.json (created with defaults)\n"
    "  --host HOST       address to listen on (default 127.0.0.1)\n"
    "  --port N          port (default 3000; 0 picks a free one)\n"
    "  --port-file FILE  write the port listened on to FILE once serving\n"
    "  --config FILE     read the answers from FILE instead of DIR/config.json\n"
    "  --fault MODE      misbehave on purpose: none, 500, stall, malformed\n"
    "  --stall-ms N      how long a stall lasts (default 60000)\n";

// Returns the exit code as well as printing, so that main can end with it in one statement. Errors
// leave with 2, a normal stop or --help with 0.
int fail(const std::string& msg) {
  std::fprintf(stderr, "snipdrop-backend: %s\n", msg.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, host = "127.0.0.1", portFile, configPath;
  int port = 3000, stallMs = 60000;
  backend::Fault fault = backend::Fault::None;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the argument after the option and moves i past it, so the loop does not read it as an
    // option. At the end of the list it returns false and leaves out untouched.
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--data") {
      if (!next(data) || data.empty()) return fail("--data needs a folder");
    } else if (a == "--host") {
      if (!next(host) || host.empty()) return fail("--host needs an address");
    } else if (a == "--port") {
      char* end = nullptr;
      // The comma operator stores the number and then tests where strtol stopped, so 80x is
      // refused at the x. next runs first: without a value there is nothing to parse.
      if (!next(v) || (port = static_cast<int>(std::strtol(v.c_str(), &end, 10)), *end != '\0') || port < 0 || port > 65535)
        return fail("--port needs a number from 0 to 65535");
    } else if (a == "--port-file") {
      if (!next(portFile) || portFile.empty()) return fail("--port-file needs a file");
    } else if (a == "--config") {
      if (!next(configPath) || configPath.empty()) return fail("--config needs a file");
    } else if (a == "--fault") {
      if (!next(v) || !backend::parseFault(v, fault)) return fail("--fault needs none, 500, stall or malformed");
    } else if (a == "--stall-ms") {
      char* end = nullptr;
      if (!next(v) || (stallMs = static_cast<int>(std::strtol(v.c_str(), &end, 10)), *end != '\0') || stallMs < 0)
        return fail("--stall-ms needs a number of milliseconds");
    } else {
      std::fputs(kUsage, stderr);
      return fail("unknown option '" + a + "'");
    }
  }
  if (data.empty()) {
    std::fputs(kUsage, stderr);
    return fail("--data DIR is required");
  }
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  if (ec) return fail("cannot create " + data + ": " + ec.message());

  if (configPath.empty()) configPath = data + "/config.json";
  backend::BackendConfig config = backend::BackendConfig::defaults();
  // Handled before the database is opened, so a bad config ends the start without touching
  // backend.db. A missing file is written out with the defaults, also when --config names it.
  if (std::filesystem::exists(configPath)) {
    std::ifstream in(configPath);
    std::stringstream text;
    text << in.rdbuf();
    // The false turns off exceptions: bad text gives a discarded value, which is tested next.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) return fail(configPath + " is not valid JSON");
    const std::string why = backend::BackendConfig::fromJson(j, config);
    if (!why.empty()) return fail(configPath + ": " + why);
  } else {
    std::ofstream out(configPath);
    out << config.toJson().dump(2) << "\n";
    if (!out) return fail("cannot write " + configPath);
  }

  backend::BackendStore store;
  const std::string dbPath = data + "/backend.db";
  if (const std::string why = store.open(dbPath); !why.empty()) return fail(why);

  // Quit signals are taken by a thread of their own, which stops the server cleanly.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Must come before the waiter thread starts, as a new thread inherits the mask. A thread without
  // it could take the default action of SIGINT and end the process before server.stop() runs.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  backend::BackendServer server(store, config);
  server.setFault(fault, stallMs);
  // The port really taken, which differs from the one asked for with --port 0; below zero means
  // failure.
  const int bound = server.bind(host, port);
  if (bound < 0) return fail("cannot listen on " + host + ":" + std::to_string(port));
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&signals, &sig);
    server.stop();
  });
  // Detached because sigwait returns only on a signal; a join would hang if listen() came back for
  // another reason.
  waiter.detach();
  if (!portFile.empty()) {
    const std::string tmp = portFile + ".tmp";
    // The unnamed stream is closed at the end of this statement, so the rename puts a complete
    // file in place and a script waiting for portFile does not read half a number.
    std::ofstream(tmp) << bound << "\n";
    std::filesystem::rename(tmp, portFile, ec);
  }
  std::printf("snipdrop-backend: serving http://%s:%d/ (data in %s)\n", host.c_str(), bound, data.c_str());
  // listen() blocks, and stdout is buffered when it goes to a pipe, so without the flush a
  // watching script would not see the line.
  std::fflush(stdout);
  server.listen();
  std::printf("snipdrop-backend: stopped\n");
  return 0;
}
