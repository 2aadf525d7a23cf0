#include "tests/common/FileSizeLimit.h"

// No per-process file size limit on Windows: the tests that need one skip.
FileSizeLimit::FileSizeLimit(uint64_t) {}

FileSizeLimit::~FileSizeLimit() {}
