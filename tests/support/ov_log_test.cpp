#include "support/ov_log.h"

#include <gtest/gtest.h>
