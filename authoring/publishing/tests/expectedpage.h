/*
 * Gives tests the applet page they expect, to compare with a written file byte for byte. FullPage
 * holds 53 lines, each ended by \r\n, and pageWithout() cuts out the optional lines that a given
 * kind of page lacks. Callers name those lines by number, so a line added to or removed from
 * FullPage shifts the numbers they have to pass.
 */
#pragma once

#include <set>
#include <string>

namespace orv::publishing::testing {

// The whole applet page, as a browser author would type it, with every
// optional line: line 13 titled "Lamps", line 46 "Lamps Catalogue", the CGI
// lines for "http://x/cgi-bin" and "../cgi-bin", and the master line (which
// ends in a blank).
inline constexpr const char* FullPage =
    "<!\"use this as a template for your web page for your catalog\">\r\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
    "<script type=\"text/javascript\" language=\"JavaScript\">\r\n"
    "function Start()\r\n"
    "  {\r\n"
    "      document.WaitForLoad.loaded();\r\n"
    "  }\r\n"
    "</script>\r\n"
    "\r\n"
    "<title>Lamps</title>\r\n"
    "\r\n"
    "</head>\r\n"
    "<body text=\"#000000\" bgcolor=\"#C0C0C0\" link=\"#0000EE\" vlink= \"#551A8B\" alink=\"#FF0000\" "
    "onload=\"Start();\">\r\n"
    "\r\n"
    "<center>\r\n"
    "                <applet\r\n"
    "                code=\"WaitForLoad.class\"\r\n"
    "                alt=\"This browser can't run Java Applets\"\r\n"
    "                align=top\r\n"
    "\r\n"
    "                hspace=1\r\n"
    "                vspace=1\r\n"
    "                height=16\r\n"
    "                name=\"WaitForLoad\"\r\n"
    "                width=768\r\n"
    "                archive=\"wait.jar\" >\r\n"
    "                <param name=\"foreground\" value=\"000000\">\r\n"
    "                <param name=\"background\" value=\"C0C0C0\">\r\n"
    "                <param name=\"hidecolor\" value=\"C0C0C0\">\r\n"
    "                <param name=\"Font\" value=\"Ariel\">\r\n"
    "                <param name=\"label\" value=\"..Loading  applet. Please wait.....\">\r\n"
    "                </applet>\r\n"
    "\r\n"
    "                <applet\r\n"
    "                CODE=\"PartLib.class\"\r\n"
    "                ALT=\"This browser can't run Java Applets\"\r\n"
    "                ALIGN=absmiddle\r\n"
    "                VSPACE=1\r\n"
    "                HSPACE=1\r\n"
    "                width=748\r\n"
    "                height= 414\r\n"
    "                archive=\"ov.jar\">\r\n"
    "                <param name = \"ManufacturersName\" value = \"Lamps Catalogue\">\r\n"
    "                <param name = \"cgipath\" value = \"http://x/cgi-bin\">\r\n"
    "                <param name = \"reldir\" value = \"../cgi-bin\">\r\n"
    "                <param name = \"MultiDataBase\" VALUE=\"true\" > \r\n"
    "                </applet>\r\n"
    "</center>\r\n"
    "</body>\r\n"
    "</html>\r\n";

// FullPage without the lines numbered (from 1) in `dropped`.
inline std::string pageWithout(const std::set<int>& dropped)
{
    // For example, pageWithout({47, 48, 49}) drops both CGI lines and the master line and leaves
    // 50 lines. An empty set gives back the whole page, and a number outside 1 to 53 drops
    // nothing.
    std::string out;
    const std::string full = FullPage;
    int number = 1;
    for (std::size_t at = 0; at < full.size(); ++number) {
        // The piece includes its own \r\n, so blank lines count as lines too. The last line of
        // FullPage has to end in \r\n as well: otherwise find gives npos, adding 2 wraps it round
        // to 1, and the loop starts over near the top.
        const std::size_t end = full.find("\r\n", at) + 2;
        // The number goes up for dropped lines too, so the numbers refer to FullPage and not to
        // the shortened result.
        if (!dropped.contains(number))
            out += full.substr(at, end - at);
        at = end;
    }
    return out;
}

}  // namespace orv::publishing::testing
