/*
 * Lowers the soft file size limit and ignores SIGXFSZ, so oversized writes fail with EFBIG; both
 * come back in the destructor once getrlimit succeeded.
 */
#include "tests/common/FileSizeLimit.h"

#include <signal.h>
#include <sys/resource.h>

FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  rlimit previous = {};
  if (getrlimit(RLIMIT_FSIZE, &previous) != 0) return;
  saved = true;
  previousSoft = previous.rlim_cur;
  previousHard = previous.rlim_max;
  previousHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = previous;
  // Only the soft limit changes, so putting it back needs no privileges.
  limited.rlim_cur = bytes;
  active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  if (!saved) return;
  const rlimit previous = {previousSoft, previousHard};
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, previousHandler);
}
