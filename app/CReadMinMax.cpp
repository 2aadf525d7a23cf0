#include "app/CReadMinMax.h"

CReadMinMax::CReadMinMax(QWidget* parent) : QDialog(parent) {}
CReadMinMax::~CReadMinMax() = default;
void CReadMinMax::ShowFields() {}
void CReadMinMax::TakeFields() {}
