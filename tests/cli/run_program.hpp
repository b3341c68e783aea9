/*
 * Starts a child process with posix_spawn, waits for it to end and returns its exit status with
 * everything it printed. The output passes through two files of fixed name in the scratch folder,
 * read back and unlinked once the child has ended, so runs going on at the same time need separate
 * scratch folders. Standard input is /dev/null, so a child that reads it meets end of file at
 * once.
 */
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace drevanto::testing {

struct ProgramRun {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs the program with the arguments, standard output and error caught in files of the
// scratch folder. `env` entries ("NAME=value") are added to the inherited environment,
// replacing a variable of the same name.
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                              const std::string& scratch, const std::vector<std::string>& env = {}) {
  const std::string out_path = scratch + "/.stdout";
  const std::string err_path = scratch + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The array borrows the characters of `program` and `args`, which must stay unchanged until the
  // spawn. posix_spawn wants non-const pointers and a null at the end.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // Only the text before '=' is compared: with "A=2" in `env`, an inherited "A=1" is left out
    // but "AB=1" stays.
    const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& add) {
      const auto eq = add.find('=');
      return entry.substr(0, entry.find('=')) == std::string_view(add).substr(0, eq);
    });
    if (!replaced) envp.push_back(*e);
  }
  for (const auto& add : env) envp.push_back(const_cast<char*>(add.c_str()));
  envp.push_back(nullptr);
  ProgramRun run;
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly. The result then keeps status -1 and empty
  // texts.
  if (rc != 0) return run;
  int wstatus = 0;
  // A signal can make waitpid return -1 before the child ends, so the call is repeated.
  while (::waitpid(pid, &wstatus, 0) < 0) {
  }
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  auto slurp = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  run.out = slurp(out_path);
  run.err = slurp(err_path);
  ::unlink(out_path.c_str());
  ::unlink(err_path.c_str());
  return run;
}

}  // namespace drevanto::testing
