// Markup files from a script, as a web page drives them: load, save elsewhere, delete all, the refused names, and
// a file served over http.  Arguments: drawing, markup file, scratch folder, address of the markup file.
var passed = 0, failed = 0;
function check(name, fn) {
    var ok = false, detail = "";
    try { ok = fn(); } catch (e) { detail = ": " + (e.description || e.message || e); }
    if (ok) { passed++; WScript.Echo("ok - " + name); }
    else { failed++; WScript.Echo("FAIL - " + name + detail); }
}

var args = WScript.Arguments;
var drawing = args(0), markups = args(1), scratch = args(2), address = args(3);
var fso = new ActiveXObject("Scripting.FileSystemObject");
function read(path) {
    var f = fso.OpenTextFile(path, 1);
    var text = f.AtEndOfStream ? "" : f.ReadAll();
    f.Close();
    return text;
}
// The file without its head, which names the drawing.
function body(text) { return text.substring(text.indexOf("</KVHead>") + 9); }
var emptyBody = "<KVEntitys><KVDIMSetting><DIMExtend>0.250</DIMExtend>\t\t<DIMArrowLen>0.500</DIMArrowLen>" +
    "\t\t<DIMTextHei>1.500</DIMTextHei></KVDIMSetting></KVEntitys>";

var ctrl = new ActiveXObject("QUILLON.QuillonCtrl.1");
ctrl.SetDwgFile(drawing);

check("a markup file loads", function () {
    ctrl.LoadMarkupFile(markups);
    return ctrl.GetLastError() == "";
});
check("saved elsewhere it holds the same markups", function () {
    ctrl.SaveMarkupFile(scratch + "\\copy.mrk");
    return ctrl.GetLastError() == "" && body(read(scratch + "\\copy.mrk")) == body(read(markups));
});
check("after DelAllMarkup the saved file holds the dimension settings only", function () {
    ctrl.DelAllMarkup();
    ctrl.SaveMarkupFile(scratch + "\\empty.mrk");
    return ctrl.GetLastError() == "" && body(read(scratch + "\\empty.mrk")) == emptyBody;
});
check("saving replaces the file", function () {
    ctrl.SaveMarkupFile(scratch + "\\copy.mrk");
    return body(read(scratch + "\\copy.mrk")) == emptyBody;
});
var refusedSaves = [scratch + "\\page.txt", scratch + "\\page.mrk.exe", "c:\\nul.mrk", "COM1.mrk",
                    "\\\\server\\share\\page.mrk", "//server/share/page.mrk", scratch + "\\copy.mrk:stream.mrk"];
for (var i = 0; i < refusedSaves.length; i++) {
    (function (name) {
        check("SaveMarkupFile refuses " + name, function () {
            ctrl.SaveMarkupFile(name);
            return ctrl.GetLastError().indexOf("refused") >= 0;
        });
    })(refusedSaves[i]);
}
check("no file was written for a refused name", function () {
    return !fso.FileExists(scratch + "\\page.txt") && !fso.FileExists(scratch + "\\page.mrk.exe");
});
check("LoadMarkupFile refuses a network path", function () {
    ctrl.LoadMarkupFile("\\\\server\\share\\page.mrk");
    return ctrl.GetLastError().indexOf("refused") >= 0;
});
check("a missing file is reported", function () {
    ctrl.LoadMarkupFile(scratch + "\\missing.mrk");
    return ctrl.GetLastError().indexOf("failed") >= 0;
});
check("a markup file over http loads", function () {
    ctrl.LoadMarkupFile(address);
    if (ctrl.GetLastError() != "") return false;
    ctrl.SaveMarkupFile(scratch + "\\http.mrk");
    return body(read(scratch + "\\http.mrk")) == body(read(markups));
});
check("a failed download says so and keeps the markups", function () {
    ctrl.LoadMarkupFile(address.replace(/[^\/]*$/, "missing.mrk"));
    if (ctrl.GetLastError().indexOf("download file failed.") != 0) return false;
    ctrl.SaveMarkupFile(scratch + "\\after.mrk");
    return body(read(scratch + "\\after.mrk")) == body(read(markups));
});

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed == 0 ? 0 : 1);
