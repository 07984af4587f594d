<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>ErrorText</name>
    <message>
        <source>The operation completed successfully.</source>
        <translation>Операция успешно завершена.</translation>
    </message>
    <message>
        <source>No cryptographic provider of the requested type and name is available. Choose another algorithm.</source>
        <translation>Криптографический провайдер запрошенного типа и имени недоступен. Выберите другой алгоритм.</translation>
    </message>
    <message>
        <source>The cryptographic provider does not offer the requested hash algorithm. Choose another algorithm.</source>
        <translation>Криптографический провайдер не поддерживает запрошенный алгоритм хеширования. Выберите другой алгоритм.</translation>
    </message>
    <message>
        <source>The hash object or provider is not valid: it was never created or has already been released.</source>
        <translation>Объект хеширования или провайдер недействителен: он не был создан или уже освобождён.</translation>
    </message>
    <message>
        <source>The hash value has already been taken, so no more data can be added to this hash. Start a new computation.</source>
        <translation>Значение хеша уже получено, поэтому добавить в этот хеш новые данные нельзя. Начните новое вычисление.</translation>
    </message>
    <message>
        <source>The buffer is too small for the hash value.</source>
        <translation>Буфер слишком мал для значения хеша.</translation>
    </message>
    <message>
        <source>The hash library could not process the data. Try again; if it happens again, reinstall the program&apos;s libraries.</source>
        <translation>Библиотека хеширования не смогла обработать данные. Повторите попытку; если ошибка повторится, переустановите библиотеки программы.</translation>
    </message>
    <message>
        <source>The chosen item is a pipe, a socket or a character device, not a file that can be read to its end. Choose a regular file.</source>
        <translation>Выбранный элемент — канал, сокет или символьное устройство, а не файл, который можно прочитать до конца. Выберите обычный файл.</translation>
    </message>
    <message>
        <source>Another program is writing to the file and has locked it. Wait until it has finished or close it, then try again.</source>
        <translation>Другая программа записывает в файл и заблокировала его. Дождитесь её завершения или закройте её, затем повторите попытку.</translation>
    </message>
    <message>
        <source>The reading of the file was stopped while it waited for the medium.</source>
        <translation>Чтение файла было остановлено во время ожидания носителя.</translation>
    </message>
    <message>
        <source>The file was changed while it was read, so its digest would be of contents it never had. Compute it again once nothing writes to it.</source>
        <translation>Файл изменился во время чтения, поэтому его хеш соответствовал бы содержимому, которого у файла никогда не было. Вычислите его снова, когда в файл ничего не будет записываться.</translation>
    </message>
    <message>
        <source>The file does not exist. Check its name and folder, then choose it again.</source>
        <translation>Файл не существует. Проверьте его имя и папку, затем выберите его снова.</translation>
    </message>
    <message>
        <source>You do not have permission to read the file. Ask its owner for read access or choose another file.</source>
        <translation>У вас нет прав на чтение файла. Попросите его владельца дать доступ на чтение или выберите другой файл.</translation>
    </message>
    <message>
        <source>The operation is not permitted on this file. Choose another file or ask the system&apos;s administrator.</source>
        <translation>Эта операция с файлом не разрешена. Выберите другой файл или обратитесь к администратору системы.</translation>
    </message>
    <message>
        <source>The chosen item is a folder, not a file. Choose a file.</source>
        <translation>Выбранный элемент — папка, а не файл. Выберите файл.</translation>
    </message>
    <message>
        <source>A part of the file&apos;s path is not a folder. Check the path and choose the file again.</source>
        <translation>Часть пути к файлу не является папкой. Проверьте путь и выберите файл снова.</translation>
    </message>
    <message>
        <source>The file&apos;s name or path is too long. Move or rename the file, then try again.</source>
        <translation>Имя файла или путь к нему слишком длинные. Переместите или переименуйте файл, затем повторите попытку.</translation>
    </message>
    <message>
        <source>The file&apos;s path contains too many symbolic links. Check the path.</source>
        <translation>Путь к файлу содержит слишком много символических ссылок. Проверьте путь.</translation>
    </message>
    <message>
        <source>There is not enough memory to complete the operation. Close other programs, then try again.</source>
        <translation>Недостаточно памяти для завершения операции. Закройте другие программы, затем повторите попытку.</translation>
    </message>
    <message>
        <source>The file could not be read because of an input/output error. Check the disk or the medium, then try again.</source>
        <translation>Не удалось прочитать файл из-за ошибки ввода-вывода. Проверьте диск или носитель, затем повторите попытку.</translation>
    </message>
    <message>
        <source>The file is temporarily unavailable. Wait a moment, then try again.</source>
        <translation>Файл временно недоступен. Подождите немного, затем повторите попытку.</translation>
    </message>
    <message>
        <source>Too many files are open in the program. Close some files, then try again.</source>
        <translation>В программе открыто слишком много файлов. Закройте некоторые файлы, затем повторите попытку.</translation>
    </message>
    <message>
        <source>Too many files are open on the system. Close some programs, then try again.</source>
        <translation>В системе открыто слишком много файлов. Закройте некоторые программы, затем повторите попытку.</translation>
    </message>
    <message>
        <source>The device behind the file is not available. Check that it is connected, then try again.</source>
        <translation>Устройство, на котором находится файл, недоступно. Проверьте, что оно подключено, затем повторите попытку.</translation>
    </message>
    <message>
        <source>The file is too large to be opened.</source>
        <translation>Файл слишком велик, чтобы его открыть.</translation>
    </message>
    <message>
        <source>The file is on a network share that is no longer available. Reconnect the share, then try again.</source>
        <translation>Файл находится на сетевом ресурсе, который больше недоступен. Переподключите ресурс, затем повторите попытку.</translation>
    </message>
    <message>
        <source>The file cannot be read in this way. Choose a regular file.</source>
        <translation>Этот файл нельзя прочитать таким способом. Выберите обычный файл.</translation>
    </message>
    <message>
        <source>The file is not open. Choose the file again.</source>
        <translation>Файл не открыт. Выберите файл снова.</translation>
    </message>
    <message>
        <source>The file is busy. Wait until the program using it has finished, then try again.</source>
        <translation>Файл занят. Дождитесь, пока использующая его программа завершит работу, затем повторите попытку.</translation>
    </message>
    <message>
        <source>An unknown error has occurred (code %1).</source>
        <translation>Произошла неизвестная ошибка (код %1).</translation>
    </message>
</context>
<context>
    <name>MessageBoxWindow</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Выделить всё</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>&amp;Compute</source>
        <translation>&amp;Вычислить</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 мс</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Недостаточно памяти</translation>
    </message>
    <message>
        <source>Cancelled by the user.</source>
        <translation>Отменено пользователем.</translation>
    </message>
    <message>
        <source>Unknown error has occurred.<byte value="xd"/>
Extended information: 0x%1</source>
        <translation>Произошла неизвестная ошибка.<byte value="xd"/>
Дополнительные сведения: 0x%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Do you want to cancel the operation?</source>
        <translation>Отменить операцию?</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Вопрос</translation>
    </message>
</context>
<context>
    <name>platform::desktop::WindowFrame</name>
    <message>
        <source>Minimize</source>
        <translation>Свернуть</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
</TS>
