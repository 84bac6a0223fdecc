#include "runtime/process/startup.h"

launch_record launch;
