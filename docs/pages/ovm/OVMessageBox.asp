<%@ Language="JavaScript" %>
<%
// Every message and confirmation of the console. Message is the English text,
// msgID its number (a page in another language would look its text up by it),
// msgStyle 1 a notice (OK) and 2 a question (OK approves, Cancel declines).
var text = String(Request.QueryString("Message") || "");
var question = String(Request.QueryString("msgStyle")) == "2";
%><!DOCTYPE html>
<html>
<head><meta charset="utf-8"><title>Message</title></head>
<body style="font: 12px sans-serif; margin: 6px">
<div id="ovInstance">
<p id="message"><%= Server.HTMLEncode(text) %></p>
<button id="cmdOK">OK</button>
<% if (question) { %><button id="cmdCancel">Cancel</button><% } %>
</div>
</body></html>
