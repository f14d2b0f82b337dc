// The entry point. The demo shell grows here; for now it only sets up logging.
#include "base/system.h"

int main()
{
    log_add_stdout_sink();
    return 0;
}
