<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>ErrorText</name>
    <message>
        <source>The operation completed successfully.</source>
        <translation>La operación se completó correctamente.</translation>
    </message>
    <message>
        <source>No cryptographic provider of the requested type and name is available. Choose another algorithm.</source>
        <translation>No hay ningún proveedor criptográfico del tipo y el nombre solicitados. Elija otro algoritmo.</translation>
    </message>
    <message>
        <source>The cryptographic provider does not offer the requested hash algorithm. Choose another algorithm.</source>
        <translation>El proveedor criptográfico no ofrece el algoritmo de hash solicitado. Elija otro algoritmo.</translation>
    </message>
    <message>
        <source>The hash object or provider is not valid: it was never created or has already been released.</source>
        <translation>El objeto de hash o el proveedor no es válido: nunca se creó o ya se liberó.</translation>
    </message>
    <message>
        <source>The hash value has already been taken, so no more data can be added to this hash. Start a new computation.</source>
        <translation>El valor de hash ya se ha obtenido, por lo que no se pueden añadir más datos a este hash. Inicie un nuevo cálculo.</translation>
    </message>
    <message>
        <source>The buffer is too small for the hash value.</source>
        <translation>El búfer es demasiado pequeño para el valor de hash.</translation>
    </message>
    <message>
        <source>The hash library could not process the data. Try again; if it happens again, reinstall the program&apos;s libraries.</source>
        <translation>La biblioteca de hash no pudo procesar los datos. Inténtelo de nuevo; si vuelve a ocurrir, reinstale las bibliotecas del programa.</translation>
    </message>
    <message>
        <source>The chosen item is a pipe, a socket or a character device, not a file that can be read to its end. Choose a regular file.</source>
        <translation>El elemento elegido es una tubería, un socket o un dispositivo de caracteres, no un archivo que pueda leerse hasta el final. Elija un archivo normal.</translation>
    </message>
    <message>
        <source>Another program is writing to the file and has locked it. Wait until it has finished or close it, then try again.</source>
        <translation>Otro programa está escribiendo en el archivo y lo ha bloqueado. Espere a que termine o ciérrelo y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>The reading of the file was stopped while it waited for the medium.</source>
        <translation>La lectura del archivo se detuvo mientras esperaba al soporte.</translation>
    </message>
    <message>
        <source>The file was changed while it was read, so its digest would be of contents it never had. Compute it again once nothing writes to it.</source>
        <translation>El archivo cambió mientras se leía, por lo que su resumen correspondería a un contenido que nunca tuvo. Vuelva a calcularlo cuando nada escriba en él.</translation>
    </message>
    <message>
        <source>The file does not exist. Check its name and folder, then choose it again.</source>
        <translation>El archivo no existe. Compruebe su nombre y su carpeta y vuelva a elegirlo.</translation>
    </message>
    <message>
        <source>You do not have permission to read the file. Ask its owner for read access or choose another file.</source>
        <translation>No tiene permiso para leer el archivo. Pida acceso de lectura a su propietario o elija otro archivo.</translation>
    </message>
    <message>
        <source>The operation is not permitted on this file. Choose another file or ask the system&apos;s administrator.</source>
        <translation>La operación no está permitida en este archivo. Elija otro archivo o consulte al administrador del sistema.</translation>
    </message>
    <message>
        <source>The chosen item is a folder, not a file. Choose a file.</source>
        <translation>El elemento elegido es una carpeta, no un archivo. Elija un archivo.</translation>
    </message>
    <message>
        <source>A part of the file&apos;s path is not a folder. Check the path and choose the file again.</source>
        <translation>Una parte de la ruta del archivo no es una carpeta. Compruebe la ruta y vuelva a elegir el archivo.</translation>
    </message>
    <message>
        <source>The file&apos;s name or path is too long. Move or rename the file, then try again.</source>
        <translation>El nombre o la ruta del archivo es demasiado largo. Mueva o cambie el nombre del archivo y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>The file&apos;s path contains too many symbolic links. Check the path.</source>
        <translation>La ruta del archivo contiene demasiados enlaces simbólicos. Compruebe la ruta.</translation>
    </message>
    <message>
        <source>There is not enough memory to complete the operation. Close other programs, then try again.</source>
        <translation>No hay memoria suficiente para completar la operación. Cierre otros programas y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>The file could not be read because of an input/output error. Check the disk or the medium, then try again.</source>
        <translation>No se pudo leer el archivo debido a un error de entrada/salida. Compruebe el disco o el soporte y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>The file is temporarily unavailable. Wait a moment, then try again.</source>
        <translation>El archivo no está disponible temporalmente. Espere un momento y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>Too many files are open in the program. Close some files, then try again.</source>
        <translation>Hay demasiados archivos abiertos en el programa. Cierre algunos archivos y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>Too many files are open on the system. Close some programs, then try again.</source>
        <translation>Hay demasiados archivos abiertos en el sistema. Cierre algunos programas y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>The device behind the file is not available. Check that it is connected, then try again.</source>
        <translation>El dispositivo en el que está el archivo no está disponible. Compruebe que está conectado y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>The file is too large to be opened.</source>
        <translation>El archivo es demasiado grande para abrirlo.</translation>
    </message>
    <message>
        <source>The file is on a network share that is no longer available. Reconnect the share, then try again.</source>
        <translation>El archivo está en un recurso compartido de red que ya no está disponible. Vuelva a conectar el recurso y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>The file cannot be read in this way. Choose a regular file.</source>
        <translation>El archivo no se puede leer de esta manera. Elija un archivo normal.</translation>
    </message>
    <message>
        <source>The file is not open. Choose the file again.</source>
        <translation>El archivo no está abierto. Vuelva a elegir el archivo.</translation>
    </message>
    <message>
        <source>The file is busy. Wait until the program using it has finished, then try again.</source>
        <translation>El archivo está ocupado. Espere a que termine el programa que lo usa y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>An unknown error has occurred (code %1).</source>
        <translation>Se ha producido un error desconocido (código %1).</translation>
    </message>
</context>
<context>
    <name>MessageBoxWindow</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copiar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>&amp;Compute</source>
        <translation>&amp;Calcular</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Memoria insuficiente</translation>
    </message>
    <message>
        <source>Cancelled by the user.</source>
        <translation>Cancelado por el usuario.</translation>
    </message>
    <message>
        <source>Unknown error has occurred.<byte value="xd"/>
Extended information: 0x%1</source>
        <translation>Se ha producido un error desconocido.<byte value="xd"/>
Información ampliada: 0x%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Do you want to cancel the operation?</source>
        <translation>¿Desea cancelar la operación?</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Pregunta</translation>
    </message>
</context>
<context>
    <name>platform::desktop::WindowFrame</name>
    <message>
        <source>Minimize</source>
        <translation>Minimizar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
</TS>
