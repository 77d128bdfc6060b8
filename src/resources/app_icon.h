// The program's icon (XPM text, 48x48).
#pragma once

extern const char* const kAppIconXpm[];
