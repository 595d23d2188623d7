// Creates the control as a script host does and checks what its automation interface shows.
var passed = 0, failed = 0;
function check(name, fn) {
    var ok = false, detail = "";
    try { ok = fn(); } catch (e) { detail = ": " + (e.description || e.message || e); }
    if (ok) { passed++; WScript.Echo("ok - " + name); }
    else { failed++; WScript.Echo("FAIL - " + name + detail); }
}

var ctrl = null;
check("the control is created by its ProgID", function () {
    ctrl = new ActiveXObject("QUILLON.QuillonCtrl.1");
    return typeof ctrl == "object" && ctrl !== null;
});
// VBScript's TypeName reads the object's type information (IDispatch::GetTypeInfo).
check("the type information names the dispatch interface", function () {
    var sc = new ActiveXObject("MSScriptControl.ScriptControl");
    sc.Language = "VBScript";
    sc.AddObject("quillon", ctrl);
    return sc.Eval("TypeName(quillon)") == "_DQuillon";
});
// A script can hand ReadFileBuffer only a byte of its own by reference, with any count.
check("ReadFileBuffer with a huge count answers -1 and the control lives on", function () {
    var sc = new ActiveXObject("MSScriptControl.ScriptControl");
    sc.Language = "VBScript";
    sc.AddObject("quillon", ctrl);
    sc.ExecuteStatement("Dim b : b = 0");
    var r = sc.Eval("quillon.ReadFileBuffer(b, 2000000000)");
    return r == -1 && ctrl.GetLastError().indexOf("Load drawing from memory failed") == 0 && ctrl.ZoomAll() === undefined;
});
check("an unknown member is refused", function () {
    try { ctrl.NoSuchMember(); return false; } catch (e) { return true; }
});

WScript.Echo(passed + " passed, " + failed + " failed");
WScript.Quit(failed == 0 ? 0 : 1);
