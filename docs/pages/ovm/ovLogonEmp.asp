<%@ Language="JavaScript" %>
<%
// Logs the employee of the open shift on to the console (the console shows this
// page at start-up while a shift is open). It only checks the employee: the shift
// and every customer's running session go on as they are, so a console started
// again, or a second one, logs nobody off. (ContinueShift would take the shift up
// anew and log every running session off first.) A wrong password answers 1011;
// any other name than the shift's is told whose shift is open.
var hub = Orvane.Workstations(OVAccessCode);
var tried = String(Request.ServerVariables("REQUEST_METHOD")) == "POST";
var emp = String(Request.Form("emp") || ""), pw = String(Request.Form("pw") || "");
var outcome = "", message = "Wrong User ID or Password. Try again!", number = "1011";
if (tried) {
    // The name as the shift was opened, letter case counting.
    var owner = String(hub.shiftName);
    if (emp != owner) {
        outcome = "cmdError";
        message = "The open shift is " + owner + "'s.";
        number = "0";
    } else {
        outcome = hub.LogonEmp(emp, pw) ? "cmdSuccess" : "cmdError";
    }
}
%><!DOCTYPE html>
<html id="ovInstance" eMsg="<%= Server.HTMLEncode(message) %>" eID="<%= number %>">
<head><meta charset="utf-8"><title>Login</title></head>
<body id="<%= outcome %>" style="font: 12px sans-serif; margin: 6px">
<!-- As on the new-shift page: the form's own marker keeps its clicks apart
     from the outcome of the last try. -->
<div id="ovInstance">
<form method="post">
<table>
<tr><td>Employee</td><td><input name="emp" value="<%= Server.HTMLEncode(emp) %>" autofocus></td></tr>
<tr><td>Password</td><td><input name="pw" type="password"></td></tr>
</table>
<button type="submit" id="logon">Log on</button>
<button type="button" id="cmdCancel">Cancel</button>
</form>
</div>
</body></html>
