<%@ Language="JavaScript" %>
<%
// The status page of the server window.
var hub = Orvane.Workstations(OVAccessCode);
var connected = 0, shift = 0;
if (hub) {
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
<h2>The server is running.</h2>
<p>Connected workstations: <span id="connected"><%= connected %></span></p>
<p id="shift"><%= shift ? "Shift " + shift + " is active." : "No shift is active." %></p>
</body>
</html>
