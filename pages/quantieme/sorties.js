// pages/quantieme/sorties.js — les sorties du dossier ouvert vers les autres programmes : fichier
// d'agenda (.ics, avec la fenêtre qui demande le nom et le côté), tableaux CSV, note Markdown et liste
// des pièces copiées. Les fichiers partent en téléchargement (dans l'édition de bureau, la coquille en
// fait une boîte d'enregistrement) ; le message s'affiche sans attendre l'issue de l'enregistrement.
// Publie (propriétés de window) : copier, exporterICS, exporterICSDirect, exporterCSV, csvDossier,
// exporterCSVDossier, csvAgenda, markdownDossier, copierMarkdown, copierListePieces,
// majExportCalendrier.
// Attend : exports.js, outils.js, app.js, points.js ; à l'appel : rafraichir, deposerSecours, et
// les crochets facultatifs synchroniserPortefeuille, lignesVueAgenda, dessinerPanneau.
(function (global) {
  'use strict';

  const surAppareilApple = () => /iPhone|iPad|iPod/.test(global.navigator.userAgent || '') ||
    (global.navigator.platform === 'MacIntel' && global.navigator.maxTouchPoints > 1);

  function telechargerTexte(nom, texte, type) {
    const url = URL.createObjectURL(new Blob([texte], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = nom;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 2000);
  }

  // Le presse-papiers a refusé : le texte s'affiche, sélectionné, pour être copié à la main.
  function montrerTexteManuel(texte) {
    let zone = $('copie-manuelle');
    if (!zone) {
      zone = document.createElement('div');
      zone.id = 'copie-manuelle';
      zone.className = 'bandeau copie-manuelle';
      zone.setAttribute('role', 'region');
      zone.setAttribute('aria-label', 'Texte à copier');
      document.body.appendChild(zone);
    }
    zone.innerHTML = html`<p><b>La copie automatique a échoué.</b> Sélectionnez le texte ci-dessous et copiez-le (Ctrl C).</p><textarea id="copie-manuelle-texte" readonly rows="8" aria-label="Texte à copier">${
      texte}</textarea><button type="button" id="bt-copie-fermer">Fermer</button>`;
    zone.hidden = false;
    const champ = $('copie-manuelle-texte');
    champ.focus();
    champ.select();
    $('bt-copie-fermer').addEventListener('click', () => { zone.hidden = true; zone.innerHTML = ''; });
  }

  // Copie `texte` ; le message ne s'affiche que si la copie a réussi. Rend une promesse de réussite.
  function copier(texte, message) {
    const nav = global.navigator;
    const copie = nav.clipboard && typeof nav.clipboard.writeText === 'function'
      ? nav.clipboard.writeText(texte) : Promise.reject(new Error('presse-papiers absent'));
    return copie.then(() => { bulle(message); return true; }, () => {
      bulle('La copie a échoué : copiez le texte à la main.');
      montrerTexteManuel(texte);
      return false;
    });
  }

  function dossierOuvert() {
    if (app.procedure && app.depart) return true;
    bulle("Choisissez d'abord une procédure.");
    return false;
  }

  // --- Agenda (.ics) --------------------------------------------------------------------------------

  function questionCote() {
    return (app.procedure.questions || []).find((q) => q.role) || null;
  }

  function coteRepondu(q) {
    const r = app.reponses && app.reponses[q.id];
    return typeof r === 'string' && r !== '';
  }

  function exporterICSDirect() {
    if (!dossierOuvert()) return false;
    const sortie = texteICS(app, new Date());
    if (!sortie) { bulle('Aucune échéance cochée.'); return false; }
    const nom = nomFichierICS(app);
    telechargerTexte(nom, sortie.texte, 'text/calendar;charset=utf-8');
    const n = sortie.nombre;
    bulle(surAppareilApple() ? 'Fichier enregistré — ouvrez-le depuis Fichiers pour l\'ajouter au calendrier.'
      : 'Fichier « ' + nom + ' » créé : ' + n + (n > 1 ? ' échéances' : ' échéance') +
        '. Ouvrez-le pour l\'ajouter à votre agenda.');
    const bouton = $('resultat') && $('resultat').querySelector('[data-action="ics"]');
    if (bouton) {
      const avant = bouton.textContent;
      bouton.textContent = '✓ ' + n + (n > 1 ? ' dates exportées' : ' date exportée');
      setTimeout(() => { if (bouton.isConnected) bouton.textContent = avant; }, 4500);
    }
    return true;
  }

  // Le focus revient où il était, et la page là où elle était défilée avant la fenêtre.
  function fermerDialogue(dialogue, focus, defilement) {
    if (dialogue.open) dialogue.close();
    dialogue.remove();
    if (focus && typeof focus.focus === 'function' && focus.isConnected) focus.focus({ preventScroll: true });
    if (typeof defilement === 'number') global.scrollTo(0, defilement);
  }

  // Le nom du dossier précède chaque événement, et le côté décide des délais « à surveiller » : on les
  // demande avant d'écrire le fichier quand ils manquent.
  function exporterICS() {
    if (!dossierOuvert()) return;
    const q = questionCote();
    const nom = (app.dossier || '').trim();
    if (nom && (!q || coteRepondu(q))) { exporterICSDirect(); return; }
    const focus = document.activeElement;
    const defilement = global.scrollY || 0;
    const dialogue = document.createElement('dialog');
    dialogue.id = 'dialogue-ics';
    dialogue.className = 'dialogue';
    dialogue.setAttribute('aria-labelledby', 'ics-titre');
    let choix = '';
    const options = q && !coteRepondu(q)
      ? html`<fieldset class="ics-cote"><legend>${q.texte || ''}</legend>${(q.options || []).map((o) => html`<button type="button" data-option="${o.id}" aria-pressed="false">${
          o.libelle}</button>`)}<button type="button" data-option="" aria-pressed="false">Les deux côtés</button><p class="gris">Les délais de l'autre partie seront marqués « À surveiller » dans votre agenda.</p></fieldset>`
      : '';
    dialogue.innerHTML = html`<h2 id="ics-titre">Avant d'ajouter ces dates à votre agenda</h2><p>Un fichier « .ics » va être téléchargé : ouvrez-le, et votre agenda (Outlook, Google, Apple) proposera d'ajouter les dates. Il ne se met pas à jour tout seul : si une date change, exportez de nouveau ; réimporté, le fichier met à jour les événements déjà ajoutés. L'événement d'une étape retirée depuis reste dans votre agenda : supprimez-le vous-même.</p><label for="ics-nom">Nom du dossier <span class="gris">(il précède chaque événement)</span></label><input id="ics-nom" type="text" value="${
      app.dossier || ''}" placeholder="Dupont c/ SCI Les Tilleuls">${options}<div class="dialogue-actions"><button type="button" data-fin="annuler">Annuler</button><button type="button" class="primaire" data-fin="ajouter">Ajouter à mon agenda</button></div>`;
    document.body.appendChild(dialogue);
    dialogue.addEventListener('cancel', (ev) => { ev.preventDefault(); fermerDialogue(dialogue, focus, defilement); });
    dialogue.addEventListener('click', (ev) => {
      if (ev.target === dialogue) { fermerDialogue(dialogue, focus, defilement); return; }  // le fond
      const opt = ev.target.closest('[data-option]');
      if (opt) {
        choix = opt.dataset.option;
        for (const b of dialogue.querySelectorAll('[data-option]')) b.setAttribute('aria-pressed', String(b === opt));
        return;
      }
      const fin = ev.target.closest('[data-fin]');
      if (!fin) return;
      if (fin.dataset.fin === 'annuler') { fermerDialogue(dialogue, focus, defilement); return; }
      const saisi = $('ics-nom').value.trim();
      if (saisi !== (app.dossier || '').trim()) {
        app.dossier = saisi;
        const champ = $('nom-dossier');
        if (champ) champ.value = saisi;
        crochet('synchroniserPortefeuille');
      }
      if (q && choix) app.reponses[q.id] = choix;  // « Les deux côtés » laisse la question ouverte
      fermerDialogue(dialogue, focus, defilement);
      crochet('rafraichir');
      crochet('deposerSecours');
      exporterICSDirect();
    });
    dialogue.showModal();
    $('ics-nom').focus({ preventScroll: true });
  }

  // Le menu « Ajouter les dates à mon agenda » ne sert à rien sans échéance à exporter.
  function majExportCalendrier(ok) {
    const item = $('menu-ics');
    if (!item) return;
    const pret = ok === undefined ? !!(app.procedure && app.depart) : !!ok;
    item.disabled = !pret || !etapesICS(app).length;
  }

  // --- CSV ------------------------------------------------------------------------------------------

  function exporterCSV(lignes, nomFichier) {
    telechargerTexte(nomFichier, texteCSV(lignes), 'text/csv;charset=utf-8');
  }

  function csvDossier() {
    if (!dossierOuvert()) return;
    const maintenant = new Date();
    exporterCSV(lignesCSVDossier(app, maintenant), nomFichierCSVDossier(app, maintenant));
    bulle('Fichier CSV enregistré — il s\'ouvre dans Excel ou LibreOffice.');
  }

  function csvAgenda() {
    const lignes = crochet('lignesVueAgenda') || [];
    exporterCSV(lignesCSVAgenda(lignes), nomFichierCSVAgenda(new Date()));
    bulle(lignes.length + ' échéances exportées en CSV.');
  }

  // --- Textes copiés --------------------------------------------------------------------------------

  function markdownDossier() {
    if (!dossierOuvert()) return Promise.resolve(false);
    return copier(texteMarkdown(app), 'Note Markdown copiée.');
  }

  function copierListePieces() {
    if (!dossierOuvert()) return Promise.resolve(false);
    return copier(texteListePieces(app), 'Liste des pièces copiée.');
  }

  Object.assign(global, {
    copier, exporterICS, exporterICSDirect, exporterCSV, csvDossier, exporterCSVDossier: csvDossier, csvAgenda,
    markdownDossier, copierMarkdown: markdownDossier, copierListePieces, majExportCalendrier,
  });
})(typeof window !== 'undefined' ? window : globalThis);
