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

#include "menus/menu_fixture.h"
#include "platform/render/text_mesh.h"
#include "progress/progress_components.h"

extern char** environ;

namespace somnia::testing {

// The menu test's engine and settings file, with the progress components registered.
class ProgressTest : public MenuTest {
 protected:
  ProgressTest() { registerProgressComponents(ComponentRegistry::instance()); }
  std::string text(const std::string& object) { return component<TextMesh>(object, "TextMesh").text; }
  bool active(const std::string& object) { return find(object).activeSelf(); }
  // What a later start of the game would read: the saved file, opened afresh.
  float savedFloat(const std::string& key) { return SettingsStore::open(storeFile)->getFloat(key, 0.0f); }
};

// The game run headless in a process of its own on a scene file of tests/progress/content; returns its
// state dump.
inline nlohmann::json runGame(const std::string& sceneFile, const std::filesystem::path& settings, int frames) {
  const std::string binary = std::string(SOMNIA_BINARY_DIR) + "/src/app/somnia";
  const std::filesystem::path dump = settings.parent_path() / "state.json";
  std::vector<std::string> args = {binary, "--headless", "--scene",
                                   std::string(SOMNIA_TEST_CONTENT_DIR) + "/" + sceneFile, "--settings",
                                   settings.string(), "--frames", std::to_string(frames), "--dump-state",
                                   dump.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, binary.c_str(), &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) throw std::runtime_error("cannot start " + binary);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the game run failed");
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
