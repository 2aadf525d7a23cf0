#include "app/CCompareDlg.h"

#include "support/Prompter.h"

CCompareDlg::CCompareDlg(Prompter& prompts, QWidget* parent) : QDialog(parent), prompts(prompts) {}
CCompareDlg::~CCompareDlg() = default;
void CCompareDlg::ShowFields() {}
void CCompareDlg::TakeFields() {}
void CCompareDlg::OnFromController() {}
void CCompareDlg::OnBrowseFile1() {}
void CCompareDlg::OnBrowseFile2() {}
void CCompareDlg::Browse(std::string&) {}
