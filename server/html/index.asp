<%@ Language="JavaScript" %>
<%
// The start page of the web administration: what the server is and how it runs.
var hub = Orvane.Workstations(OVAccessCode);
var serverName = ref(), httpPort = ref(), tcpPort = ref(), folder = ref();
var connected = 0, shift = 0;
if (hub) {
    hub.ServerSettings(serverName, httpPort, tcpPort, folder);
    for (const ws of hub)
        if (ws.wsState != -1)
            ++connected;
    // The id of the last shift stays after it closes: only an open one is shown.
    shift = hub.isActiveShift ? hub.ActiveShift : 0;
}
%><!DOCTYPE html>
<html>
<head><meta charset="utf-8"><title>Orvane Server</title></head>
<body>
<h1>Orvane Server</h1>
<table>
<tr><th>Server</th><td><%= Server.HTMLEncode(serverName.value || "") %></td></tr>
<tr><th>Version</th><td>2004</td></tr>
<tr><th>Connected workstations</th><td id="connected"><%= connected %></td></tr>
<tr><th>Shift</th><td id="shift"><%= shift ? "Shift " + shift + " is active" : "No shift is active" %></td></tr>
</table>
</body>
</html>
