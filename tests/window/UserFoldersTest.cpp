// The screenshot folder: the desktop's pictures folder as xdg-user-dirs names it, else
// ~/Pictures, else the game's data folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/desktop/UserFolders.h"
#include "support/TestWorld.h"

namespace {

// Sets an environment variable for one scope.
class ScopedEnvironment {
 public:
  // An empty value unsets the variable instead of setting it to an empty string. The old value is
  // copied first, since changing the environment can invalidate getenv's pointer.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value.empty())
      unsetenv(name);
    else
      setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  // Empty when the variable was not set before, which the destructor must tell apart from one set
  // to "".
  std::optional<std::string> old_;
};

}  // namespace

TEST(UserFolders, ScreenshotsGoToThePicturesFolderElseTheDataFolder) {
  struct Case {
    const char* what;
    std::string userDirs;  // the line of user-dirs.dirs, if any
    bool pictures;         // ~/Pictures exists
    bool dataHome;         // XDG_DATA_HOME is set
    std::string expected;  // below the home folder
  };
  // The second case uses the xdg-user-dirs way of switching a folder off, by pointing it at the
  // home folder itself.
  const Case cases[] = {
      {"named by user-dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", true, false, "Bilder"},
      {"switched off in user-dirs", "XDG_PICTURES_DIR=\"$HOME/\"", true, false, "Pictures"},
      {"no user-dirs", "", true, false, "Pictures"},
      {"named but missing", "XDG_PICTURES_DIR=\"$HOME/Gone\"", false, false,
       ".local/share/skyshell/screenshots"},
      {"no pictures folder", "", false, true, "data/skyshell/screenshots"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir home;
    std::filesystem::create_directories(home.path(".config"));
    // Bilder exists in all the cases, so its presence alone must not get it chosen; it has to be
    // named.
    std::filesystem::create_directories(home.path("Bilder"));
    if (c.pictures) std::filesystem::create_directories(home.path("Pictures"));
    if (!c.userDirs.empty())
      std::ofstream(home.path(".config/user-dirs.dirs")) << "# written by xdg-user-dirs\n"
                                                         << c.userDirs << "\n";
    // Declared after the temporary home, so the variables are restored before that folder goes.
    ScopedEnvironment homeVariable("HOME", home.dir());
    // Unset, so the lookup falls back to .config below the temporary home and not to the tester's
    // own settings.
    ScopedEnvironment config("XDG_CONFIG_HOME", "");
    ScopedEnvironment data("XDG_DATA_HOME", c.dataHome ? home.path("data") : "");
    EXPECT_EQ(screenshotFolder(), home.path(c.expected));
  }
  // With HOME unset there is no folder to build on, and the answer is an empty string.
  ScopedEnvironment noHome("HOME", "");
  EXPECT_EQ(screenshotFolder(), "");
}
