<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>ErrorText</name>
    <message>
        <source>The operation completed successfully.</source>
        <translation>L&apos;opération s&apos;est terminée avec succès.</translation>
    </message>
    <message>
        <source>No cryptographic provider of the requested type and name is available. Choose another algorithm.</source>
        <translation>Aucun fournisseur cryptographique du type et du nom demandés n&apos;est disponible. Choisissez un autre algorithme.</translation>
    </message>
    <message>
        <source>The cryptographic provider does not offer the requested hash algorithm. Choose another algorithm.</source>
        <translation>Le fournisseur cryptographique ne propose pas l&apos;algorithme de hachage demandé. Choisissez un autre algorithme.</translation>
    </message>
    <message>
        <source>The hash object or provider is not valid: it was never created or has already been released.</source>
        <translation>L&apos;objet de hachage ou le fournisseur n&apos;est pas valide&#xa0;: il n&apos;a jamais été créé ou a déjà été libéré.</translation>
    </message>
    <message>
        <source>The hash value has already been taken, so no more data can be added to this hash. Start a new computation.</source>
        <translation>La valeur de hachage a déjà été obtenue&#xa0;; aucune donnée ne peut plus être ajoutée à ce hachage. Lancez un nouveau calcul.</translation>
    </message>
    <message>
        <source>The buffer is too small for the hash value.</source>
        <translation>La mémoire tampon est trop petite pour la valeur de hachage.</translation>
    </message>
    <message>
        <source>The hash library could not process the data. Try again; if it happens again, reinstall the program&apos;s libraries.</source>
        <translation>La bibliothèque de hachage n&apos;a pas pu traiter les données. Réessayez&#xa0;; si le problème se reproduit, réinstallez les bibliothèques du programme.</translation>
    </message>
    <message>
        <source>The chosen item is a pipe, a socket or a character device, not a file that can be read to its end. Choose a regular file.</source>
        <translation>L&apos;élément choisi est un tube, un socket ou un périphérique en mode caractère, et non un fichier qui peut être lu jusqu&apos;au bout. Choisissez un fichier ordinaire.</translation>
    </message>
    <message>
        <source>Another program is writing to the file and has locked it. Wait until it has finished or close it, then try again.</source>
        <translation>Un autre programme écrit dans le fichier et l&apos;a verrouillé. Attendez qu&apos;il ait terminé ou fermez-le, puis réessayez.</translation>
    </message>
    <message>
        <source>The reading of the file was stopped while it waited for the medium.</source>
        <translation>La lecture du fichier a été arrêtée pendant qu&apos;elle attendait le support.</translation>
    </message>
    <message>
        <source>The file was changed while it was read, so its digest would be of contents it never had. Compute it again once nothing writes to it.</source>
        <translation>Le fichier a été modifié pendant sa lecture&#xa0;: son condensé porterait sur un contenu qu&apos;il n&apos;a jamais eu. Calculez-le à nouveau quand plus rien n&apos;y écrit.</translation>
    </message>
    <message>
        <source>The file does not exist. Check its name and folder, then choose it again.</source>
        <translation>Le fichier n&apos;existe pas. Vérifiez son nom et son dossier, puis choisissez-le à nouveau.</translation>
    </message>
    <message>
        <source>You do not have permission to read the file. Ask its owner for read access or choose another file.</source>
        <translation>Vous n&apos;avez pas l&apos;autorisation de lire le fichier. Demandez un accès en lecture à son propriétaire ou choisissez un autre fichier.</translation>
    </message>
    <message>
        <source>The operation is not permitted on this file. Choose another file or ask the system&apos;s administrator.</source>
        <translation>L&apos;opération n&apos;est pas autorisée sur ce fichier. Choisissez un autre fichier ou adressez-vous à l&apos;administrateur du système.</translation>
    </message>
    <message>
        <source>The chosen item is a folder, not a file. Choose a file.</source>
        <translation>L&apos;élément choisi est un dossier, pas un fichier. Choisissez un fichier.</translation>
    </message>
    <message>
        <source>A part of the file&apos;s path is not a folder. Check the path and choose the file again.</source>
        <translation>Une partie du chemin du fichier n&apos;est pas un dossier. Vérifiez le chemin et choisissez à nouveau le fichier.</translation>
    </message>
    <message>
        <source>The file&apos;s name or path is too long. Move or rename the file, then try again.</source>
        <translation>Le nom ou le chemin du fichier est trop long. Déplacez ou renommez le fichier, puis réessayez.</translation>
    </message>
    <message>
        <source>The file&apos;s path contains too many symbolic links. Check the path.</source>
        <translation>Le chemin du fichier contient trop de liens symboliques. Vérifiez le chemin.</translation>
    </message>
    <message>
        <source>There is not enough memory to complete the operation. Close other programs, then try again.</source>
        <translation>La mémoire est insuffisante pour terminer l&apos;opération. Fermez d&apos;autres programmes, puis réessayez.</translation>
    </message>
    <message>
        <source>The file could not be read because of an input/output error. Check the disk or the medium, then try again.</source>
        <translation>Le fichier n&apos;a pas pu être lu à cause d&apos;une erreur d&apos;entrée/sortie. Vérifiez le disque ou le support, puis réessayez.</translation>
    </message>
    <message>
        <source>The file is temporarily unavailable. Wait a moment, then try again.</source>
        <translation>Le fichier est temporairement indisponible. Patientez un instant, puis réessayez.</translation>
    </message>
    <message>
        <source>Too many files are open in the program. Close some files, then try again.</source>
        <translation>Trop de fichiers sont ouverts dans le programme. Fermez quelques fichiers, puis réessayez.</translation>
    </message>
    <message>
        <source>Too many files are open on the system. Close some programs, then try again.</source>
        <translation>Trop de fichiers sont ouverts sur le système. Fermez quelques programmes, puis réessayez.</translation>
    </message>
    <message>
        <source>The device behind the file is not available. Check that it is connected, then try again.</source>
        <translation>Le périphérique qui contient le fichier n&apos;est pas disponible. Vérifiez qu&apos;il est connecté, puis réessayez.</translation>
    </message>
    <message>
        <source>The file is too large to be opened.</source>
        <translation>Le fichier est trop volumineux pour être ouvert.</translation>
    </message>
    <message>
        <source>The file is on a network share that is no longer available. Reconnect the share, then try again.</source>
        <translation>Le fichier se trouve sur un partage réseau qui n&apos;est plus disponible. Reconnectez le partage, puis réessayez.</translation>
    </message>
    <message>
        <source>The file cannot be read in this way. Choose a regular file.</source>
        <translation>Le fichier ne peut pas être lu de cette façon. Choisissez un fichier ordinaire.</translation>
    </message>
    <message>
        <source>The file is not open. Choose the file again.</source>
        <translation>Le fichier n&apos;est pas ouvert. Choisissez à nouveau le fichier.</translation>
    </message>
    <message>
        <source>The file is busy. Wait until the program using it has finished, then try again.</source>
        <translation>Le fichier est occupé. Attendez que le programme qui l&apos;utilise ait terminé, puis réessayez.</translation>
    </message>
    <message>
        <source>An unknown error has occurred (code %1).</source>
        <translation>Une erreur inconnue s&apos;est produite (code %1).</translation>
    </message>
</context>
<context>
    <name>MessageBoxWindow</name>
    <message>
        <source>&amp;Copy</source>
        <translation>Cop&amp;ier</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>&amp;Compute</source>
        <translation>&amp;Calculer</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Mémoire insuffisante</translation>
    </message>
    <message>
        <source>Cancelled by the user.</source>
        <translation>Annulé par l&apos;utilisateur.</translation>
    </message>
    <message>
        <source>Unknown error has occurred.<byte value="xd"/>
Extended information: 0x%1</source>
        <translation>Une erreur inconnue s&apos;est produite.<byte value="xd"/>
Informations détaillées&#xa0;: 0x%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Do you want to cancel the operation?</source>
        <translation>Voulez-vous annuler l&apos;opération&#xa0;?</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Question</translation>
    </message>
</context>
<context>
    <name>platform::desktop::WindowFrame</name>
    <message>
        <source>Minimize</source>
        <translation>Réduire</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
</TS>
