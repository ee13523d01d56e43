// The end-user licence agreement shown by the footer's "License" dialog.
export const licenseText = `Vantrel End User License Agreement

Effective date: 1 March 2026

This End User License Agreement ("Agreement") is a legal agreement between you and Quillforge ("we", "us") for the Vantrel desktop application, including its updates and accompanying documentation (the "Software"). By installing, copying or using the Software you agree to be bound by this Agreement. If you do not agree, do not install or use the Software.

1. License Grant
We grant you a personal, non-exclusive, non-transferable, revocable license to install and use the Software on devices that you own or control, for your personal or internal business purposes, subject to this Agreement. You may make copies of the Software only as needed to install it and to keep one backup.

2. Restrictions
You may not:
- sell, rent, lease, sublicense or lend the Software to anyone else;
- modify, translate or create derivative works of the Software, except as the law expressly permits;
- reverse engineer, decompile or disassemble the Software, except to the extent the law allows despite this limitation;
- remove or alter any notice of ownership, trademark or license in the Software;
- use the Software to break any law or to infringe the rights of others;
- circumvent or disable any security or signature check of the Software or of its updates;
- use the Software to process content that you have no right to copy, change or publish.

3. Your Content
The Software converts, edits and combines media files that you choose. Those files and the results stay yours. Conversion, previews and on-device edits run on your device; the Software does not upload your media unless you ask for a feature that says it uploads, and it asks before doing so.

4. Ownership
The Software is licensed, not sold. We and our licensors keep all right, title and interest in the Software, including all intellectual property rights. Components published under open-source licenses are governed by those licenses, which are listed in the Software.

5. Crash Reports and Diagnostics
Desktop crash reports send diagnostic information about errors and crashes of the Software to our error-report service, so that we can find and fix faults. A report describes the fault and the state of the Software; it is scrubbed of file names and paths before it leaves your device and does not contain your media. You can turn crash reports off with the switch in the footer of the Software; the change takes effect after you restart the Software.

6. Updates
The Software can check whether a newer version is available. It downloads and installs an update only when you choose to install it. Every update is verified against our signature before it is installed, and installing it restarts the Software. An update that cannot be verified is not installed, and the installed version stays as it was. We may, but are not obliged to, provide updates, and an update may change or remove features.

7. Third-Party Services
Some features may rely on services operated by third parties. Your use of those services may be subject to their own terms, and we are not responsible for them. Where a feature sends a request to such a service, the Software tells you before it sends anything, and you can decline.

8. Term and Termination
This Agreement remains in effect until terminated. It ends automatically if you fail to comply with any of its terms. You may end it at any time by uninstalling the Software. On termination you must stop using the Software and delete all copies of it. Sections 4, 9, 10, 11, 13 and 14 survive the end of this Agreement.

9. DISCLAIMER OF WARRANTIES
THE SOFTWARE IS PROVIDED "AS IS" AND "AS AVAILABLE", WITHOUT WARRANTY OF ANY KIND. TO THE FULLEST EXTENT PERMITTED BY LAW, WE DISCLAIM ALL WARRANTIES, EXPRESS OR IMPLIED, INCLUDING ANY IMPLIED WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE, TITLE AND NON-INFRINGEMENT. WE DO NOT WARRANT THAT THE SOFTWARE WILL BE ERROR-FREE OR UNINTERRUPTED, OR THAT ANY OUTPUT WILL MEET YOUR REQUIREMENTS.

10. LIMITATION OF LIABILITY
TO THE FULLEST EXTENT PERMITTED BY LAW, IN NO EVENT WILL WE OR OUR LICENSORS BE LIABLE FOR ANY INDIRECT, INCIDENTAL, SPECIAL, CONSEQUENTIAL OR PUNITIVE DAMAGES, OR FOR ANY LOSS OF DATA, PROFITS, REVENUE OR GOODWILL, ARISING OUT OF OR RELATED TO THE SOFTWARE, EVEN IF WE HAVE BEEN ADVISED OF THE POSSIBILITY OF SUCH DAMAGES. OUR TOTAL LIABILITY FOR ALL CLAIMS WILL NOT EXCEED THE AMOUNT YOU PAID FOR THE SOFTWARE, IF ANY.

11. Indemnity
You agree to indemnify and hold us harmless from any claim arising from your use of the Software in breach of this Agreement or of the law, or from content you process with it.

12. Export Compliance
You may not use, export or re-export the Software in breach of the export-control or sanctions laws that apply to you or to us.

13. Governing Law
This Agreement is governed by the laws of the place where Quillforge has its registered office, without regard to its conflict-of-laws rules. Mandatory consumer-protection laws of your country of residence still apply.

14. Entire Agreement
This Agreement is the entire agreement between you and us about the Software and replaces any earlier understanding. If any provision is held unenforceable, the rest remains in effect. Our failure to enforce a provision is not a waiver of it. We may revise this Agreement; the version in effect is the one shown in the Software.
`;
