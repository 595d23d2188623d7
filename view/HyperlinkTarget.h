// What a click on a drawing's hyperlink may hand to the shell. Drawings come from web pages, so a link decides
// what is shown, never which program runs: web and mail addresses open, and local or network files open only
// when they are documents (the system's dangerous types, programs, scripts and shortcuts, never do).
#pragma once
#include "framework/Framework.h"

// TRUE when strLink may be opened: strOpen receives what to hand to the shell (a file: address becomes its path,
// anything else stays as given). FALSE with the reason in strRefusal otherwise.
BOOL CheckHyperlinkTarget(const CString& strLink, CString& strOpen, CString& strRefusal);
