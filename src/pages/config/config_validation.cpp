#include "pages/config/config_validation.h"
