<%@ Language="JavaScript" %>
<%
// Opens a shift for the employee typed in (the console shows this page at start-up
// while no shift is open, and for Shifts > New Shift). doNewShift answers 0 when
// the employee and password are right; the shift number given is 1.
var tried = String(Request.ServerVariables("REQUEST_METHOD")) == "POST";
var emp = String(Request.Form("emp") || ""), pw = String(Request.Form("pw") || "");
var outcome = "";
if (tried)
    outcome = Orvane.Workstations(OVAccessCode).doNewShift(1, emp, pw) == 0 ? "cmdSuccess" : "cmdError";
%><!DOCTYPE html>
<html id="ovInstance" eMsg="Wrong User ID or Password. Try again!" eID="1011">
<head><meta charset="utf-8"><title>New Shift</title></head>
<body id="<%= outcome %>" style="font: 12px sans-serif; margin: 6px">
<!-- The form has a marker of its own: a click in it stops there, so it never
     reports the outcome of the last try (the body's command) again. -->
<div id="ovInstance">
<form method="post">
<table>
<tr><td>Employee</td><td><input name="emp" value="<%= Server.HTMLEncode(emp) %>" autofocus></td></tr>
<tr><td>Password</td><td><input name="pw" type="password"></td></tr>
</table>
<button type="submit" id="start">Start Shift</button>
<button type="button" id="cmdCancel">Cancel</button>
</form>
</div>
</body></html>
