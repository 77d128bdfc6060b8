#include "pages/config/set_config_request.h"
