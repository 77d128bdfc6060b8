#include "pages/config/defaults_store.h"
