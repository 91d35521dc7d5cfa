// Saves the store in a tight loop until it is killed. Every save writes the same counter to all
// keys, then records the counter in the progress file, so the killer can tell which saves finished.
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/store/settings_store.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: store_hammer STORE PROGRESS KEYS\n";
    return 2;
  }
  try {
    auto store = somnia::SettingsStore::open(argv[1]);
    const int keyCount = std::stoi(argv[3]);
    std::vector<std::string> intKeys, floatKeys;
    for (int i = 0; i < keyCount; ++i) {
      intKeys.push_back("int." + std::to_string(i));
      floatKeys.push_back("float." + std::to_string(i));
    }
    int counter = store->getInt("counter");
    // Created only once the store is open: its existence tells the killer the loop is starting.
    const int progress = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (progress < 0) {
      std::cerr << "store_hammer: cannot open " << argv[2] << "\n";
      return 1;
    }
    for (;;) {
      if (::pwrite(progress, &counter, sizeof counter, 0) != sizeof counter) return 1;
      ++counter;
      for (int i = 0; i < keyCount; ++i) {
        store->setInt(intKeys[i], counter);
        store->setFloat(floatKeys[i], static_cast<float>(counter));
      }
      // Changes kind on every save, so a torn save would show as a kind that does not match the counter.
      if (counter % 2 == 0) {
        store->setInt("switch", counter);
      } else {
        store->setFloat("switch", static_cast<float>(counter));
      }
      store->setInt("counter", counter);
      store->save();
    }
  } catch (const std::exception& error) {
    std::cerr << "store_hammer: " << error.what() << "\n";
    return 1;
  }
}
