// The file chooser of the package uploads (adapter and language pages): its one
// filter, in Qt's form "description(patterns)", the same in every language.
#pragma once

inline constexpr const char* kPackageFileFilter = "OV资源文档(*.zip)";
