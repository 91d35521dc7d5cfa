#pragma once
#include <gmock/gmock.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/render/text_mesh.h"
#include "progress/progress_components.h"
#include "support/menu_test.h"

extern char** environ;

namespace somnia::testing {

// The menu test's engine and settings file.
class ProgressTest : public MenuTest {
 protected:
  std::string text(const std::string& object) { return component<TextMesh>(object, "TextMesh").text; }
  bool active(const std::string& object) { return find(object).activeSelf(); }
  // What a later start of the game would read: the saved file, opened afresh.
  float savedFloat(const std::string& key) { return SettingsStore::open(storeFile)->getFloat(key, 0.0f); }
};

// The game run headless in a process of its own on a scene file of tests/progress/content; returns its
// state dump, and its output in `output` when given.
inline nlohmann::json runGame(const std::string& sceneFile, const std::filesystem::path& settings, int frames,
                              std::string* output = nullptr) {
  const std::string binary = std::string(SOMNIA_BINARY_DIR) + "/src/app/somnia";
  const std::filesystem::path dump = settings.parent_path() / "state.json";
  const std::filesystem::path log = settings.parent_path() / "output.txt";
  std::vector<std::string> args = {binary, "--headless", "--scene",
                                   std::string(SOMNIA_TEST_CONTENT_DIR) + "/" + sceneFile, "--settings",
                                   settings.string(), "--frames", std::to_string(frames), "--dump-state",
                                   dump.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::filesystem::create_directories(settings.parent_path());
  posix_spawn_file_actions_t toFile;
  posix_spawn_file_actions_init(&toFile);
  posix_spawn_file_actions_addopen(&toFile, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, binary.c_str(), &toFile, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&toFile);
  if (spawned != 0) throw std::runtime_error("cannot start " + binary);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the game run failed");
  if (output) {
    std::ifstream in(log);
    output->assign(std::istreambuf_iterator<char>(in), {});
  }
  return nlohmann::json::parse(std::ifstream(dump));
}

// The first component of a type on an object in a state dump.
inline nlohmann::json dumpedComponent(const nlohmann::json& state, const std::string& path, const std::string& type) {
  for (const auto& object : state["objects"])
    if (object["path"] == path)
      for (const auto& component : object["components"])
        if (component["type"] == type) return component;
  return nullptr;
}

}  // namespace somnia::testing
