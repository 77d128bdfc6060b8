#include "support/text_encoding.h"
