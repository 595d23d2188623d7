// host --open: opens one drawing in the control as a form's code does (SetDwgFile), lets it paint, and reports
// what became of it and of the container, for the hostile-input tests.
#pragma once

// Opens name (a path or an http: address) in the registered control progId. With cancelAfterMs > 0, the download
// wait dialog, if one is up by then, is cancelled as the user would (Esc) after that many milliseconds. Prints
// "error: <GetLastError>", "alive: yes|no" (the container's window answers) and "left: <temporary files of the
// control>" ("none" when there are none). Returns 0 when the container is alive and left no file, else 1.
// With bench, the control is width by height pixels and the time from the call to the first picture painted
// and the process's peak working set (before the open and in all) and its working set after the open are printed too.
int RunOpen(const char* progId, const char* name, int cancelAfterMs, bool bench = false, int width = 800,
            int height = 600);
