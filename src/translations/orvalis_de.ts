<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ErrorText</name>
    <message>
        <source>The operation completed successfully.</source>
        <translation>Der Vorgang wurde erfolgreich abgeschlossen.</translation>
    </message>
    <message>
        <source>No cryptographic provider of the requested type and name is available. Choose another algorithm.</source>
        <translation>Es ist kein kryptografischer Anbieter des angeforderten Typs und Namens verfügbar. Wählen Sie einen anderen Algorithmus.</translation>
    </message>
    <message>
        <source>The cryptographic provider does not offer the requested hash algorithm. Choose another algorithm.</source>
        <translation>Der kryptografische Anbieter bietet den angeforderten Hash-Algorithmus nicht an. Wählen Sie einen anderen Algorithmus.</translation>
    </message>
    <message>
        <source>The hash object or provider is not valid: it was never created or has already been released.</source>
        <translation>Das Hash-Objekt oder der Anbieter ist ungültig: Es wurde nie erstellt oder bereits freigegeben.</translation>
    </message>
    <message>
        <source>The hash value has already been taken, so no more data can be added to this hash. Start a new computation.</source>
        <translation>Der Hash-Wert wurde bereits abgerufen, daher können diesem Hash keine weiteren Daten hinzugefügt werden. Starten Sie eine neue Berechnung.</translation>
    </message>
    <message>
        <source>The buffer is too small for the hash value.</source>
        <translation>Der Puffer ist für den Hash-Wert zu klein.</translation>
    </message>
    <message>
        <source>The hash library could not process the data. Try again; if it happens again, reinstall the program&apos;s libraries.</source>
        <translation>Die Hash-Bibliothek konnte die Daten nicht verarbeiten. Versuchen Sie es erneut; tritt der Fehler wieder auf, installieren Sie die Bibliotheken des Programms neu.</translation>
    </message>
    <message>
        <source>The chosen item is a pipe, a socket or a character device, not a file that can be read to its end. Choose a regular file.</source>
        <translation>Das gewählte Element ist eine Pipe, ein Socket oder ein zeichenorientiertes Gerät, keine Datei, die bis zu ihrem Ende gelesen werden kann. Wählen Sie eine reguläre Datei.</translation>
    </message>
    <message>
        <source>Another program is writing to the file and has locked it. Wait until it has finished or close it, then try again.</source>
        <translation>Ein anderes Programm schreibt in die Datei und hat sie gesperrt. Warten Sie, bis es fertig ist, oder schließen Sie es, und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>The reading of the file was stopped while it waited for the medium.</source>
        <translation>Das Lesen der Datei wurde angehalten, während es auf den Datenträger wartete.</translation>
    </message>
    <message>
        <source>The file was changed while it was read, so its digest would be of contents it never had. Compute it again once nothing writes to it.</source>
        <translation>Die Datei wurde während des Lesens geändert, daher würde ihr Hash-Wert einen Inhalt beschreiben, den sie nie hatte. Berechnen Sie ihn erneut, sobald nichts mehr in sie schreibt.</translation>
    </message>
    <message>
        <source>The file does not exist. Check its name and folder, then choose it again.</source>
        <translation>Die Datei ist nicht vorhanden. Prüfen Sie ihren Namen und Ordner und wählen Sie sie dann erneut.</translation>
    </message>
    <message>
        <source>You do not have permission to read the file. Ask its owner for read access or choose another file.</source>
        <translation>Sie haben keine Berechtigung, die Datei zu lesen. Bitten Sie ihren Besitzer um Lesezugriff oder wählen Sie eine andere Datei.</translation>
    </message>
    <message>
        <source>The operation is not permitted on this file. Choose another file or ask the system&apos;s administrator.</source>
        <translation>Der Vorgang ist für diese Datei nicht zulässig. Wählen Sie eine andere Datei oder wenden Sie sich an den Administrator des Systems.</translation>
    </message>
    <message>
        <source>The chosen item is a folder, not a file. Choose a file.</source>
        <translation>Das gewählte Element ist ein Ordner, keine Datei. Wählen Sie eine Datei.</translation>
    </message>
    <message>
        <source>A part of the file&apos;s path is not a folder. Check the path and choose the file again.</source>
        <translation>Ein Teil des Dateipfads ist kein Ordner. Prüfen Sie den Pfad und wählen Sie die Datei erneut.</translation>
    </message>
    <message>
        <source>The file&apos;s name or path is too long. Move or rename the file, then try again.</source>
        <translation>Der Name oder Pfad der Datei ist zu lang. Verschieben oder benennen Sie die Datei um und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>The file&apos;s path contains too many symbolic links. Check the path.</source>
        <translation>Der Pfad der Datei enthält zu viele symbolische Verknüpfungen. Prüfen Sie den Pfad.</translation>
    </message>
    <message>
        <source>There is not enough memory to complete the operation. Close other programs, then try again.</source>
        <translation>Es ist nicht genügend Arbeitsspeicher vorhanden, um den Vorgang abzuschließen. Schließen Sie andere Programme und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>The file could not be read because of an input/output error. Check the disk or the medium, then try again.</source>
        <translation>Die Datei konnte wegen eines Ein-/Ausgabefehlers nicht gelesen werden. Prüfen Sie die Festplatte oder den Datenträger und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>The file is temporarily unavailable. Wait a moment, then try again.</source>
        <translation>Die Datei ist vorübergehend nicht verfügbar. Warten Sie einen Moment und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Too many files are open in the program. Close some files, then try again.</source>
        <translation>Im Programm sind zu viele Dateien geöffnet. Schließen Sie einige Dateien und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Too many files are open on the system. Close some programs, then try again.</source>
        <translation>Im System sind zu viele Dateien geöffnet. Schließen Sie einige Programme und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>The device behind the file is not available. Check that it is connected, then try again.</source>
        <translation>Das Gerät, auf dem die Datei liegt, ist nicht verfügbar. Prüfen Sie, ob es angeschlossen ist, und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>The file is too large to be opened.</source>
        <translation>Die Datei ist zu groß, um geöffnet zu werden.</translation>
    </message>
    <message>
        <source>The file is on a network share that is no longer available. Reconnect the share, then try again.</source>
        <translation>Die Datei liegt auf einer Netzwerkfreigabe, die nicht mehr verfügbar ist. Verbinden Sie die Freigabe erneut und versuchen Sie es dann noch einmal.</translation>
    </message>
    <message>
        <source>The file cannot be read in this way. Choose a regular file.</source>
        <translation>Die Datei kann auf diese Weise nicht gelesen werden. Wählen Sie eine reguläre Datei.</translation>
    </message>
    <message>
        <source>The file is not open. Choose the file again.</source>
        <translation>Die Datei ist nicht geöffnet. Wählen Sie die Datei erneut.</translation>
    </message>
    <message>
        <source>The file is busy. Wait until the program using it has finished, then try again.</source>
        <translation>Die Datei wird gerade verwendet. Warten Sie, bis das Programm, das sie verwendet, fertig ist, und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>An unknown error has occurred (code %1).</source>
        <translation>Ein unbekannter Fehler ist aufgetreten (Code %1).</translation>
    </message>
</context>
<context>
    <name>MessageBoxWindow</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>&amp;Compute</source>
        <translation>&amp;Berechnen</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Cancelled by the user.</source>
        <translation>Vom Benutzer abgebrochen.</translation>
    </message>
    <message>
        <source>Unknown error has occurred.<byte value="xd"/>
Extended information: 0x%1</source>
        <translation>Ein unbekannter Fehler ist aufgetreten.<byte value="xd"/>
Erweiterte Informationen: 0x%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Do you want to cancel the operation?</source>
        <translation>Möchten Sie den Vorgang abbrechen?</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Frage</translation>
    </message>
</context>
<context>
    <name>platform::desktop::WindowFrame</name>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
</TS>
