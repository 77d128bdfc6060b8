// A main window started in a working directory of its own, with or without a
// defaults file, for the GUI tests.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/COVConfigToolDlg.h"
#include "common/sim_process.h"

namespace ovtest {

class WindowFixture {
 public:
  explicit WindowFixture(uint16_t uiLanguage = kUiLanguageUsEnglish,
                         const char* defaults = nullptr) {
    if (defaults != nullptr) {
      FILE* file = fopen(dir_.File("DefaultValue.json").c_str(), "wb");
      fputs(defaults, file);
      fclose(file);
    }
    WindowOptions options;
    options.uiLanguage = uiLanguage;
    options.defaultsPath = dir_.File("DefaultValue.json");
    window_ = std::make_unique<COVConfigToolDlg>(options);
  }
  COVConfigToolDlg& operator*() { return *window_; }
  COVConfigToolDlg* operator->() { return window_.get(); }
  COVConfigToolDlg* get() { return window_.get(); }
  const std::string& Dir() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }

 private:
  TempDir dir_;
  std::unique_ptr<COVConfigToolDlg> window_;
};

}  // namespace ovtest
