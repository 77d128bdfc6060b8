#include "pages/config/config_dump.h"
