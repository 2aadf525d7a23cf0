#include "app/CCompareResult.h"

CCompareResult::CCompareResult(QWidget* parent) : QDialog(parent) {}
CCompareResult::~CCompareResult() = default;
void CCompareResult::ShowFields() {}
