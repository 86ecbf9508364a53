<%@ Language="JavaScript" %>
<%
// Takes up the open shift (the console shows this page at start-up while a shift
// is open). ContinueShift answers 0 when done, 1 for a wrong employee or password,
// 2 when the open shift is another employee's, 3 when it could not be taken up.
var hub = Orvane.Workstations(OVAccessCode);
var tried = String(Request.ServerVariables("REQUEST_METHOD")) == "POST";
var emp = String(Request.Form("emp") || ""), pw = String(Request.Form("pw") || "");
var outcome = "", message = "Wrong User ID or Password. Try again!", number = "1011";
if (tried) {
    var result = hub.ContinueShift(hub.ActiveShift, emp, pw);
    outcome = result == 0 ? "cmdSuccess" : "cmdError";
    if (result == 2) {
        message = "The open shift is " + hub.shiftName + "'s.";
        number = "0";
    } else if (result == 3) {
        message = "The shift could not be taken up.";
        number = "0";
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
