// A script prints a drawing on the default printer without any dialog, through Print and then PrintA; each print
// reports its result on a line of its own.
var args = WScript.Arguments;
var viewer = new ActiveXObject("QUILLON.QuillonCtrl.1");
viewer.SetDwgFile(args(0));
viewer.PrintNoWindow = true;
viewer.UseDefaultPrint = true;
viewer.Print();
var error = viewer.GetLastError();
WScript.Echo(error == "" ? "Print printed" : "Print failed: " + error);
var fso = new ActiveXObject("Scripting.FileSystemObject");
fso.CopyFile(args(1), args(1) + ".first", true);
viewer.PrintA();
error = viewer.GetLastError();
WScript.Echo(error == "" ? "PrintA printed" : "PrintA failed: " + error);
